// cli: every text of the command line. English, ASCII.
#pragma once

namespace cli {

inline constexpr const char* kProgramName = "mqo2srf";

inline constexpr const char* kUsage =
    "usage: mqo2srf [OPTIONS] MODEL.mqo...\n"
    "       mqo2srf                          (no arguments: the conversion dialogue)\n"
    "\n"
    "Converts each MQO model into a SURF file of the same name with .srf, beside the\n"
    "model. The conversion runs in the current directory's work files, as the dialogue's\n"
    "does, and a failing model does not stop the ones after it.\n"
    "\n"
    "  -o, --output FILE   the SURF file to write (with exactly one model)\n"
    "  -f, --force         overwrite an existing SURF file; without it, a model whose SURF\n"
    "                      file exists fails and the file is left as it is\n"
    "  -q, --quiet         print errors only\n"
    "  -v, --verbose       print the stage log of the dialogue for each model\n"
    "      --freeze-mirror convert each mirrored object whole: the halves its mirror\n"
    "                      shows become vertices and faces of their own\n"
    "      --skip-hidden   leave out the objects that are hidden (visible 0)\n"
    "      --help          this text\n"
    "      --version       the version of mqo2srf\n"
    "      --              ends the options: every argument after it is a model\n"
    "\n"
    "Each model converted prints one line on standard output:\n"
    "  box.mqo -> box.srf: 11 vertices, 7 faces, 2 materials (3 ms)\n"
    "Each failure prints one line on standard error, with the file and line that caused it:\n"
    "  mqo2srf: FILE:LINE: error N: what is wrong: \"the text found there\"\n"
    "An object that the SURF file cannot hold as the modelling program shows it (mirrored,\n"
    "hidden or subdivided) prints a warning line on standard error (not with -q):\n"
    "  mqo2srf: FILE:LINE: warning: object \"NAME\" is mirrored (X); only its stored half is\n"
    "  converted; --freeze-mirror converts the whole\n"
    "\n"
    "Error numbers: 1 a document the converter cannot read; 2 a work file or the SURF\n"
    "file cannot be written; 3 a work file cannot be read back; 4 a colour value of\n"
    "more than 4 characters.\n"
    "\n"
    "Exit status: 0 every model converted, 1 a usage error (nothing converted),\n"
    "2 at least one model failed (the others converted).\n";

inline constexpr const char* kVersionLine = "mqo2srf ";

// Usage errors, each followed by kSeeHelp.
inline constexpr const char* kSeeHelp = " (see mqo2srf --help)";
inline constexpr const char* kUnknownOption = "unknown option ";
inline constexpr const char* kOptionTakesNoValue = "option takes no value: ";
inline constexpr const char* kOptionNeedsFile = "option needs a file name: ";
inline constexpr const char* kOutputTwice = "-o given twice";
inline constexpr const char* kOutputNeedsOneModel = "-o takes exactly one model";
inline constexpr const char* kQuietAndVerbose = "-q and -v exclude each other";
inline constexpr const char* kEmptyName = "an empty model name";
inline constexpr const char* kNoModel = "no model given";

// A model that fails before its conversion runs, each after "mqo2srf: NAME: ".
inline constexpr const char* kNameTooLong = "name too long";
inline constexpr const char* kCannotOpen = "cannot open: ";
inline constexpr const char* kSurfExists = "already exists (-f overwrites it)";
inline constexpr const char* kSurfIsDirectory = "is a directory";
inline constexpr const char* kCannotCreate = "cannot create: ";
// A conversion whose SURF file was not put under its name: "mqo2srf: FILE: not written: why".
inline constexpr const char* kNotWritten = "not written: ";

// The model could not be read once more after the warnings were looked for.
inline constexpr const char* kCannotReadAgain = "cannot read again: ";

// The copy of a model that --freeze-mirror or --skip-hidden changes, after "error 2: ".
inline constexpr const char* kCopyScratchFileFailed =
    "scratch file (for the model as the options change it) cannot be made or written";

// A conversion that failed: "mqo2srf: FILE:LINE: error N: what".
inline constexpr const char* kErrorNumber = "error ";
// After the failure of a work file or scratch file, which names no model.
inline constexpr const char* kWhileConverting = " (converting ";
inline constexpr const char* kConversionFailed = "conversion failed";

// A conversion that wrote fewer faces than the model's face chunks declare.
inline constexpr const char* kFacesLeftOver = "warning: wrote ";
inline constexpr const char* kFacesLeftOverOf = " of the ";
inline constexpr const char* kFacesLeftOverRest =
    " faces the face chunks declare; face.$$$, facd.$$$ and vern.$$$ hold the others";

// While another conversion in the same directory holds its lock.
inline constexpr const char* kWaiting =
    "mqo2srf: waiting for another conversion in this directory to finish";

// Printed by the interrupt handler after the clean-up of the running conversion.
inline constexpr const char* kInterrupted =
    "\nmqo2srf: interrupted: the running conversion's work files and unfinished SURF file "
    "have been removed\n";

// Before the key wait of a console window that the program has to itself.
inline constexpr const char* kPressKeyToClose = "Press a key to close this window";

}  // namespace cli
