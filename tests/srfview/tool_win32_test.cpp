// srfview on Windows: names as Windows gives them (Japanese names, names outside every code
// page, backslashes), and devices refused as pictures.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "srfview/options.h"
#include "tests/srfview/srfview_support.h"
#include "tests/support/test_support.h"

namespace {

using test_support::file_exists;
using test_support::list_dir;
using test_support::make_directory;
using test_support::TempDir;
using test_support::write_file;

const std::string kGood = "SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nF\nC 992\nV 0 1 2\nE\nE";

std::wstring wide(const std::string& bytes, UINT code_page) {
  int length = static_cast<int>(bytes.size());
  int needed = MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), length, out.data(), needed);
  return out;
}

std::string utf8(const std::wstring& text) {
  int length = static_cast<int>(text.size());
  int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), needed, nullptr, nullptr);
  return out;
}

struct WideRun {
  DWORD status = 1;
  std::string errors;
};

// Runs srfview in `dir` with a UTF-16 command line after the program's name, standard error
// captured; the output is small enough for the pipe.
WideRun run_wide(const std::wstring& dir, const std::wstring& arguments) {
  WideRun run;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0))
    return run;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = write_end;
  std::wstring program = wide(SRFVIEW_EXE, CP_ACP);
  std::wstring command_line = L"\"" + program + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  bool started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                nullptr, dir.c_str(), &startup, &process);
  CloseHandle(write_end);
  if (started) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
      run.errors.append(buffer, got);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(read_end);
  return run;
}

// Korean, which code page 932 cannot write: "model" and "picture".
const std::wstring kModel = L"\uBAA8\uB378";
const std::wstring kPicture = L"\uADF8\uB9BC";

TEST(SrfviewWindows, NamesOutsideTheCodePageWork) {
  TempDir dir;
  std::wstring here = wide(dir.path(), 932);
  HANDLE file = CreateFileW((here + L"\\" + kModel + L".srf").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, kGood.data(), static_cast<DWORD>(kGood.size()), &written, nullptr);
  CloseHandle(file);

  WideRun drawn = run_wide(here, kModel + L".srf");
  EXPECT_EQ(drawn.status, 0u) << drawn.errors;
  EXPECT_NE(GetFileAttributesW((here + L"\\" + kModel + L".png").c_str()), INVALID_FILE_ATTRIBUTES);
  WideRun named = run_wide(here, L"-o " + kPicture + L".png --size=64 " + kModel + L".srf");
  EXPECT_EQ(named.status, 0u) << named.errors;
  EXPECT_NE(GetFileAttributesW((here + L"\\" + kPicture + L".png").c_str()),
            INVALID_FILE_ATTRIBUTES);
  // Messages name the file as it was given, in UTF-8.
  WideRun missing = run_wide(here, kPicture + L".srf");
  EXPECT_EQ(missing.status, 2u);
  EXPECT_EQ(missing.errors,
            "srfview: " + utf8(kPicture) + ".srf: cannot read: No such file or directory\n");
}

TEST(SrfviewWindows, JapaneseNamesWork) {
  TempDir dir;
  // "model" and "picture" in Japanese, in UTF-8 as the tests spell every name.
  const std::string model = "\xe3\x83\xa2\xe3\x83\x87\xe3\x83\xab", picture = "\xe7\xb5\xb5";
  write_file(model + ".srf", kGood);
  srfview_test::ToolRun run = srfview_test::run_srfview(dir.path(), {model + ".srf"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(file_exists(model + ".png"));
  srfview_test::ToolRun missing = srfview_test::run_srfview(dir.path(), {picture + ".srf"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "srfview: " + picture + ".srf: cannot read: No such file or directory\n");
}

TEST(SrfviewWindows, BackslashesSeparateDirectories) {
  TempDir dir;
  ASSERT_TRUE(make_directory("sub.d"));
  write_file("sub.d\\m.srf", kGood);
  EXPECT_EQ(srfview::default_picture_name("sub.d\\m"), "sub.d\\m.png");
  EXPECT_EQ(srfview::default_picture_name("C:m"), "C:m.png");
  EXPECT_EQ(srfview_test::run_srfview(dir.path(), {"sub.d\\m.srf"}).status, 0);
  EXPECT_EQ(srfview_test::run_srfview(dir.path(), {"sub.d\\m.srf", "-o", "sub.d\\x.png"}).status,
            0);
  EXPECT_EQ(list_dir("sub.d"), (std::vector<std::string>{"m.png", "m.srf", "x.png"}));
}

TEST(SrfviewWindows, DevicesAreRefusedAsPictures) {
  TempDir dir;
  write_file("m.srf", kGood);
  for (const char* device : {"NUL.png", "con.png", "COM1.png"}) {
    srfview_test::ToolRun run = srfview_test::run_srfview(dir.path(), {"m.srf", "-o", device});
    EXPECT_EQ(run.status, 2) << device;
    EXPECT_EQ(run.err,
              "srfview: " + std::string(device) + ": cannot write: is not a regular file\n");
  }
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"m.srf"});
}

}  // namespace
