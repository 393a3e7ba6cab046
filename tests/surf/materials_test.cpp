// The material loop of stage 2: colour code, bright flag and translucency of one
// material line, seen in the face block of its one face; and the colour value errors.
#include <gtest/gtest.h>

#include "core/messages.h"
#include "tests/support/cases.h"
#include "tests/surf/fixture.h"

namespace {

struct MaterialCase {
  const char* name;
  const char* line;  // the material line, without its line feed
  const char* colour_code;
  bool bright;
  int translucency;  // the translucency value; 0 for an opaque material
};

const MaterialCase kMaterialCases[] = {
    {"OrangeTranslucentAndBright",
     "\"mat1\" col(1.000 0.502 0.000 0.750) dif(0.800) amb(0.600) emi(0.250) spc(0.000) "
     "power(5.00)",
     "17376", true, 64},
    {"Alpha0997IsTranslucent", "\"a\" col(1.000 1.000 1.000 0.997) emi(0.000)", "32767", false, 1},
    {"Alpha0998IsOpaque", "\"a\" col(1.000 1.000 1.000 0.998) emi(0.000)", "32767", false, 0},
    {"Colour1001IsFull", "\"a\" col(1.001 1.001 1.001 1.000) emi(0.000)", "32767", false, 0},
    {"FewerDecimals", "\"a\" col(0.5 0.71 1 1) emi(0)", "23071", false, 0},
    {"NegativeValueIsZero", "\"a\" col(-0.5 1 1 1) emi(0)", "31775", false, 0},
    {"EmissionOf0001IsBright", "\"a\" col(1 0 0 1) emi(0.001)", "992", true, 0},
    {"VcolBeforeCol", "\"a\" shader(3) vcol(1) col(1.000 0.000 0.000 1.000) emi(0.000)", "992",
     false, 0},
    {"NoEmissionList", "\"body\" shader(3) col(1.000 1.000 1.000 1.000) tex(\"body.png\")", "32767",
     false, 0},
    {"NoColourListIsWhite", "\"a\" dif(0.800) emi(1.000)", "32767", true, 0},
    {"TextureBeforeEmission", "\"a\" col(0.000 1.000 0.000 1.000) tex(\"x.png\") emi(0.500)",
     "31744", true, 0},
    {"KeywordsInsideQuotesCountNot", "\"col(1 1 1 0.5)\" col(0 0 1 1) tex(\"emi(1) col(\") emi(0)",
     "31", false, 0},
    {"KeywordRightAfterTheName", "\"a\"col(0 0 1 1) emi(0)", "31", false, 0},
    {"TwoValuesAreRedAndAlpha", "\"a\" col(1.000 0.500) emi(0)", "992", false, 127},
    {"BlankBeforeTheParenthesis", "\"a\" col(0.000 1.000 0.000 1.000 ) emi(0)", "31744", false, 0},
    {"ThreeValuesAndABlankMakeTheThirdTheAlpha", "\"a\" col(1 1 0.5 ) emi(0)", "32736", false, 127},
    {"FifthValueIsTheAlpha", "\"a\" col(1 0 0 0.5 1) emi(0)", "992", false, 0},
    {"EmptyListIsAlphaZero", "\"a\" col() emi(0)", "0", false, 255},
    {"ListOpenAtTheLineFeed", "\"a\" col(0 0 1 0.5", "31", false, 127},
};

class SurfMaterials : public testing::TestWithParam<MaterialCase> {};

TEST_P(SurfMaterials, FaceBlockCarriesTheMaterial) {
  const MaterialCase& c = GetParam();
  test_support::TempDir dir;
  auto run = surf_test::convert(surf_test::one_face_model(c.line));
  std::string expected = std::string(surf_test::kOneFaceVertexLines) + "F\nC " + c.colour_code +
                         "\n" + (c.bright ? "B\n" : "") + "V 0 1 2\nE\n";
  if (c.translucency > 0)
    expected += "\n\nZA 0 " + std::to_string(c.translucency) + "\n\n";
  EXPECT_EQ(run.surf, surf_test::crlf(expected + "E"));
  EXPECT_EQ(run.conversion.error_number, 0);
  EXPECT_NE(run.console.find("\n\n\nConverting faces, having material 1/1\nConverted a face\n"
                             "Material 1 had a face"),
            std::string::npos)
      << run.console;
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfMaterials, testing::ValuesIn(kMaterialCases),
                         test_support::CaseName());

// Words that hold the letters of "col" or "emi" but are no such keyword, placed where a
// wrongly begun list would show: after the colour list (a colour list would replace the
// colour code) and before the emission list (an emission list would run the face pass
// with the bright flag from their values).
const char* const kOtherKeywords[] = {
    "vcol(1)", "dif(0.800)", "amb(0.600)",           "uid(5)",
    "dbls(1)", "shader(3)",  "amb_col(0.5 0.5 0.5)", "emi_col(0.7 0.7 0.7)"};

TEST(SurfMaterials, OtherKeywordsBeginNoList) {
  for (const char* keyword : kOtherKeywords) {
    SCOPED_TRACE(keyword);
    test_support::TempDir dir;
    auto run = surf_test::convert(surf_test::one_face_model(
        std::string("\"a\" col(1.000 0.000 0.000 1.000) ") + keyword + " emi(0.000)"));
    EXPECT_EQ(run.surf, surf_test::crlf(std::string(surf_test::kOneFaceVertexLines) +
                                        "F\nC 992\nV 0 1 2\nE\nE"));
  }
}

// Several material lines over the three vertices of the one-face model, one face each.
struct MaterialLinesCase {
  const char* name;
  const char* face;
  const char* lines;  // the material lines before the catch-all line
  int material_count;
  const char* after_vertices;  // the SURF file after its vertex lines, "\n" line ends
};

const MaterialLinesCase kMaterialLinesCases[] = {
    {"LineWithoutEmissionListIsFollowedByTheNextMaterial",
     "fac 1 {\n3 V(0 1 2) M(1)\n3 V(2 1 0) M(0)\n}\n",
     "\"body\" col(1.000 0.000 0.000 1.000) tex(\"body.png\")\n"
     "\"eye\" col(0.000 0.000 1.000 1.000) emi(1.000)\n",
     2, "F\nC 992\nV 2 1 0\nE\nF\nC 31\nB\nV 0 1 2\nE\nE"},
    // Nothing of one material's colour, brightness or translucency carries over to the next.
    {"EachLineStartsWhiteOpaqueAndDull",
     "fac 1 {\n3 V(0 1 2) M(0)\n3 V(0 1 2) M(1)\n3 V(0 1 2) M(2)\n}\n",
     "\"lamp\" col(0.000 1.000 1.000 0.500) emi(1.000)\n\"plain\" dif(0.800)\n"
     "\"few\" col(1.000 0.500) emi(0)\n",
     3,
     "F\nC 31775\nB\nV 0 1 2\nE\nF\nC 32767\nV 0 1 2\nE\nF\nC 992\nV 0 1 2\nE\n"
     "\n\nZA 0 127 2 127\n\nE"},
};

TEST(SurfMaterials, EachFaceTakesItsOwnMaterial) {
  for (const MaterialLinesCase& c : kMaterialLinesCases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    surf_test::WorkFileTexts w = surf_test::one_face_model("");
    w.face = c.face;
    w.mat = c.lines + surf_test::catch_all_line(c.material_count);
    w.material_count = c.material_count;
    w.total_face_count = c.material_count;
    auto run = surf_test::convert(w);
    EXPECT_EQ(run.surf,
              surf_test::crlf(std::string(surf_test::kOneFaceVertexLines) + c.after_vertices));
  }
}

struct ValueErrorCase {
  const char* name;
  const char* line;
  int error_number;
  const char* value;  // the value the failure names
};

const ValueErrorCase kValueErrorCases[] = {
    {"Colour1002", "\"a\" col(1.002 0.000 0.000 1.000) emi(0.000)", core::kErrorUnreadable,
     "1.002"},
    {"HugeExponent", "\"a\" col(1 1 1 9e99) emi(0)", core::kErrorUnreadable, "9e99"},
    {"FiveDigits", "\"a\" col(1.0000 0.000 0.000 1.000) emi(0.000)", core::kErrorBadMaterialValue,
     "1.0000"},
    {"FourDecimals", "\"a\" col(0.5648 0.000 0.000 1.000) emi(0.000)", core::kErrorBadMaterialValue,
     "0.5648"},
    {"NegativeWithThreeDecimals", "\"a\" col(-0.500 0.000 0.000 1.000) emi(0.000)",
     core::kErrorBadMaterialValue, "-0.500"},
    {"FiveDigitAlpha", "\"a\" col(1.000 1.000 1.000 0.5000) emi(0.000)",
     core::kErrorBadMaterialValue, "0.5000"},
    {"FiveDigitsWithoutPoint", "\"a\" col(10000 0 0 1) emi(0)", core::kErrorBadMaterialValue,
     "10000"},
    {"FiveDigitAlphaWithoutPoint", "\"a\" col(0 0 0 10000) emi(0)", core::kErrorBadMaterialValue,
     "10000"},
};

class SurfMaterialErrors : public testing::TestWithParam<ValueErrorCase> {};

TEST_P(SurfMaterialErrors, EndTheLoopWithTheErrorNumberAndNameTheValue) {
  const ValueErrorCase& c = GetParam();
  test_support::TempDir dir;
  auto run = surf_test::convert(surf_test::one_face_model(c.line));
  EXPECT_EQ(run.conversion.error_number, c.error_number);
  // Nothing is written after the vertex lines, and no face pass ran.
  EXPECT_EQ(run.surf, surf_test::crlf(surf_test::kOneFaceVertexLines));
  EXPECT_EQ(run.console.find("Converted a face"), std::string::npos);
  bool message = run.console.find(core::kTooMuchMaterialValueError) != std::string::npos;
  EXPECT_EQ(message, c.error_number == core::kErrorBadMaterialValue);
  EXPECT_EQ(run.conversion.first_failure_place.text, c.value);
  EXPECT_FALSE(test_support::file_exists("mat.$$$"));
  surf_test::clean_up_and_report(run);
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfMaterialErrors, testing::ValuesIn(kValueErrorCases),
                         test_support::CaseName());

}  // namespace
