// cli: every text of the command line. English, ASCII.
#pragma once

namespace cli {

inline constexpr const char* kProgramName = "mqo2srf";

inline constexpr const char* kUsage =
    "usage: mqo2srf [OPTIONS] MODEL[.mqo]...\n"
    "       mqo2srf                     (no arguments: the conversion dialogue)\n"
    "\n"
    "Converts each MQO model into a SURF file of the same name with .srf, beside the\n"
    "model; \".mqo\" may be left out of a model's name. A failing model does not stop\n"
    "the ones after it.\n"
    "\n"
    "  -o, --output FILE   the SURF file to write (with exactly one model)\n"
    "  -f, --force         overwrite an existing SURF file; without it, a model\n"
    "                      whose SURF file exists fails, and the file stays\n"
    "  -q, --quiet         print errors only\n"
    "  -v, --verbose       print the stage log of the dialogue for each model\n"
    "      --freeze-mirror convert each mirrored object whole: the halves its mirror\n"
    "                      shows become vertices and faces of their own\n"
    "      --skip-hidden   leave out the objects that are hidden (visible 0)\n"
    "  -h, --help          this text\n"
    "      --version       the version of mqo2srf\n"
    "      --              ends the options: every argument after it is a model\n"
    "A long option may be shortened where no other begins alike (--fo, --out=FILE).\n"
    "\n"
    "Examples:\n"
    "  mqo2srf box                      box.mqo into box.srf\n"
    "  mqo2srf -o out.srf box.mqo       box.mqo into out.srf\n"
    "  mqo2srf -f models/*.mqo          every model of models/, overwriting\n"
    "  mqo2srf --freeze-mirror --skip-hidden plane.mqo\n"
    "                                   a mirrored model whole, no hidden part\n"
    "  mqo2srf -q *.mqo 2> errors.txt   errors only, into a file\n"
    "\n"
    "Each model converted prints one line on standard output:\n"
    "  box.mqo -> box.srf: 11 vertices, 7 faces, 2 materials (3 ms)\n"
    "Each failure prints one line on standard error, with the file and line that\n"
    "caused it (a colour value too long: one line for each such value, and how to\n"
    "write it):\n"
    "  mqo2srf: FILE:LINE: error N: what is wrong: \"the text found there\"\n"
    "What the SURF file will lack of what the modelling program shows (mirrored,\n"
    "hidden or subdivided objects) gets one warning line on standard error for each\n"
    "kind, after the model's line (with -v one for each object; none with -q):\n"
    "  mqo2srf: FILE: warning: 17 objects are subdivided (patch); only their\n"
    "  control cages are converted\n"
    "After more than one model a last line counts them:\n"
    "  3 models: 2 converted, 1 failed\n"
    "The lines are in the character set of the locale (UTF-8 unless it is\n"
    "Shift_JIS); control characters from a model or a file name are shown as\n"
    "escapes such as \\x1b.\n"
    "\n"
    "Work files: each conversion writes its work files (tmp.$$$, ver.$$$,\n"
    "vern.$$$, face.$$$, mat.$$$, facd.$$$, sc.$$$) and its lock (lock.$$$) in the\n"
    "directory of its SURF file, which it must be able to write; a model or a SURF\n"
    "file under one of those names there is refused.\n"
    "\n"
    "Error numbers: 1 a document the converter cannot read; 2 a work file or the\n"
    "SURF file cannot be written, or memory ran out; 3 a work file cannot be read\n"
    "back; 4 a colour value of more than 4 characters.\n"
    "\n"
    "Exit status: 0 every model converted, 1 a usage error (nothing converted),\n"
    "2 at least one model failed (the others converted).\n";

inline constexpr const char* kVersionLine = "mqo2srf ";

// Usage errors, each followed by kSeeHelp.
inline constexpr const char* kSeeHelp = " (see mqo2srf --help)";
inline constexpr const char* kUnknownOption = "unknown option ";
// "ambiguous option --f: --force or --freeze-mirror"
inline constexpr const char* kAmbiguousOption = "ambiguous option ";
inline constexpr const char* kAmbiguousOr = " or ";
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
// A name of a file the conversion makes for itself: "mqo2srf: NAME: refused as a model: it is
// the work file out/tmp.$$$, which a conversion there replaces or removes".
inline constexpr const char* kModelIsOwnFile = "refused as a model: it is ";
inline constexpr const char* kSurfIsOwnFile = "refused as the SURF file: it is ";
inline constexpr const char* kTheWorkFile = "the work file ";
inline constexpr const char* kTheLockFile = "the lock file ";
inline constexpr const char* kOwnFileWhy = ", which a conversion there replaces or removes";
// A SURF file that the batch must not write: "mqo2srf: a.txt: not converted: its SURF file
// a.srf is written by a.mqo, earlier in this batch", "... its SURF file b.srf would replace
// b.srf, a model of this batch".
inline constexpr const char* kClashNotConverted = "not converted: its SURF file ";
inline constexpr const char* kClashWrittenBy = " is written by ";
inline constexpr const char* kClashEarlier = ", earlier in this batch";
inline constexpr const char* kClashIsModel = " would replace ";
inline constexpr const char* kClashOfBatch = ", a model of this batch";
inline constexpr const char* kSurfExists = "already exists (-f overwrites it)";
inline constexpr const char* kSurfIsDirectory = "is a directory";
inline constexpr const char* kCannotCreate = "cannot create: ";
// A conversion whose SURF file was not put under its name: "mqo2srf: FILE: not written: why".
inline constexpr const char* kNotWritten = "not written: ";

// A scratch file of what --freeze-mirror or --skip-hidden keep back, after "error 2: ".
inline constexpr const char* kCopyScratchFileFailed =
    "scratch file (for the model as the options change it) cannot be made or written";

// A conversion that failed: "mqo2srf: FILE:LINE: error N: what".
inline constexpr const char* kErrorNumber = "error ";
// After the failure of a work file or scratch file, which names no model.
inline constexpr const char* kWhileConverting = " (converting ";
inline constexpr const char* kConversionFailed = "conversion failed";

// How to write a colour value that is too long, after the value: "; round it to 3 decimals,
// as 0.565".
inline constexpr const char* kColourValueFixRound = "; round it to ";
inline constexpr const char* kColourValueFixDecimal = " decimal, as ";
inline constexpr const char* kColourValueFixDecimals = " decimals, as ";
inline constexpr const char* kColourValueFixWhole = "; round it to a whole number, as ";
inline constexpr const char* kColourValueFixUnknown =
    "; write it with at most 4 characters, its decimal point aside";
// After a value shown shortened.
inline constexpr const char* kShortenedMark = "...";

// A conversion that wrote fewer faces than the model's face chunks declare.
inline constexpr const char* kFacesLeftOver = "warning: wrote ";
inline constexpr const char* kFacesLeftOverOf = " of the ";
inline constexpr const char* kFacesLeftOverRest = " faces the face chunks declare; ";
inline constexpr const char* kFacesLeftOverHold = " hold the others";

// Memory ran out where not even a line naming the model could be made.
inline constexpr const char* kOutOfMemoryLine = "mqo2srf: error 2: not enough memory\n";

// While another conversion in the directory of the SURF file holds its lock, after
// "mqo2srf: SURF: ".
inline constexpr const char* kWaiting =
    "waiting for another conversion in this directory to finish";

// Printed by the interrupt handler after the clean-up of the running conversion.
inline constexpr const char* kInterrupted =
    "\nmqo2srf: interrupted: the running conversion's work files and unfinished SURF file "
    "have been removed\n";

// Before the key wait of a console window that the program has to itself.
inline constexpr const char* kPressKeyToClose = "Press a key to close this window";

}  // namespace cli
