// dialog: the bytes of every console text. Each Shift_JIS constant, converted from code
// page 932, must read exactly as the text the dialogue and the failure report are meant to
// show; the transcript tests then build their expectations from these constants.
#include <gtest/gtest.h>

#include <string>

#include "convert/messages.h"
#include "dialog/messages.h"
#include "tests/support/test_support.h"

namespace {

struct MessageCase {
  const char* name;
  const char* bytes;
  const char* utf8;
};

const MessageCase kMessages[] = {
    {"mqo prompt", dialog::kMqoPrompt,
     "\n\n*ファイル名に拡張子は含めなくて大丈夫です\n\nsrfに変換するmqoファイル:"},
    {"mqo cannot open", dialog::kMqoCannotOpen,
     "\n\nmqoファイルが開けません\n\n入力したファイル名・パスが間違っていないか、\nまたファイ"
     "ルが存在するか確認してもう一度試してみてください\n\n"},
    {"surf prompt", dialog::kSurfPrompt, "\n変換後のsrfファイルの名前:"},
    {"overwrite question", dialog::kOverwriteQuestion,
     "\n\n指定したファイルは既に存在します\n\n上書きしますか？\n\n>"},
    {"overwrite again", dialog::kOverwriteAgain,
     "\n\n上書きする場合は\"y\"を、\n上書きしない場合は\"n\"を入力してください\n\n上書きしますか"
     "？\n\n>"},
    {"summary", dialog::kSummary,
     "\n\n\n\n\n\n\n変換するmqoファイル:\n\n%s\n\n\n書き込むファイルの名前:\n\n%s "},
    {"overwrite mark", dialog::kOverwriteMark, "(Overwrite)\n"},
    {"new mark", dialog::kNewMark, "(New)\n"},
    {"confirmation", dialog::kConfirmation,
     "\n\n\n\n\n以上の内容でよろしければ\"ok\"を\nやり直す場合は\"cancel\"を\n終了する場合は"
     "\"finish\"を入力してください"},
    {"start conversion", dialog::kStartConversion, "\n\nStart conversion>"},
    {"cancelled", dialog::kCancelled, "\n\n\n"},
    {"surf cannot create", dialog::kSurfCannotCreate, "\n\nファイルの作成ができません\n"},
    {"finish all", dialog::kFinishAll, "\n\n\nFinish all processes!!"},
    {"elapsed time", dialog::kElapsedTime, " (Elapsed time %d:%s)"},
    {"conversion complete", dialog::kConversionComplete, "\n\n\n\n変換が完了しました"},
    {"continue question", dialog::kContinueQuestion,
     "\n\n\n引き続き他のファイルの変換作業を続けますか？>"},
    {"continue again", dialog::kContinueAgain,
     "\n\n続ける場合は\"y\"を、\n終了する場合は\"n\"を入力してください\n\n作業を続けますか？>"},
    {"continue yes", dialog::kContinueYes, "\n\n\n"},
    {"press key", dialog::kPressKey, "\n\nPress key to finish\n"},
    {"error header", dialog::kErrorHeader, "\n\n\nError!!\n\nError number %d"},
    {"error line 1", dialog::kErrorLine1,
     "\n\n\nメタセコイアファイルが読み取れません\nファイルが破損していないか確認して、再度挑戦"
     "してみてください"},
    {"error line 2", dialog::kErrorLine2, "\n\n\nテンポラリファイルの作成ができません"},
    {"error line 3", dialog::kErrorLine3, "\n\n\nテンポラリファイルの読み取りができません"},
    {"error line 4", dialog::kErrorLine4, "\n\n\nファイルの数値が不正です"},
    {"surf removed", dialog::kSurfRemoved, "\n\n\nSurf file has been removed"},
    {"surf removed japanese", dialog::kSurfRemovedJapanese,
     "\n\nエラーが発生したため、SURFファイルを削除しました"},
    {"waiting for other conversion", convert::kWaitingForOtherConversion,
     "\n\nAnother conversion is running in this directory; waiting for it to finish"},
    {"conversion interrupted", convert::kConversionInterrupted,
     "\n\n\nConversion interrupted!! Its work files and the unfinished SURF file have been "
     "removed\n"},
};

TEST(DialogMessages, EveryTextReadsAsMeantFromCodePage932) {
  for (const MessageCase& m : kMessages) {
    EXPECT_EQ(test_support::cp932_to_utf8(m.bytes), m.utf8) << m.name;
  }
}

}  // namespace
