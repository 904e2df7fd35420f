// Every user-visible text of Tovan, in UTF-8, exactly as the user sees it.
// A "%d" stands for a platform error code in signed decimal.
#pragma once

namespace tovan::text {

// Opening the serial port. A platform whose open reports failure one way only
// uses kOpenInvalidHandle.
inline constexpr char kOpenNullHandle[] =
    "[CreateFile] Error Code = %d \nｼﾘｱﾙｹｰﾌﾞﾙを接続していますか？\nCOMﾎﾟｰﾄは正しいですか？";
inline constexpr char kOpenInvalidHandle[] =
    "Invalid Handle Value = %d \nｼﾘｱﾙｹｰﾌﾞﾙを接続していますか？\nCOMﾎﾟｰﾄは正しいですか？";
inline constexpr char kSetTimeoutsFailed[] = "[SetCommTimeouts] Error Code = %d";
inline constexpr char kGetStateFailed[] = "[GetCommState] Error Code = %d";
inline constexpr char kSetStateFailed[] = "[SetCommState] Error Code = %d";

// The download.
inline constexpr char kWriteFailed[] = "[WriteFile] Error Code = %d\nﾃﾞｰﾀを送ることができません。";
inline constexpr char kReadFailed[] = "[ReadFile] Error Code = %d\nﾃﾞｰﾀを読み込むことができません。";
inline constexpr char kNoReply[] = "応答ｴﾗｰ\n電源、ｹｰﾌﾞﾙ、ﾃﾞｨｯﾌﾟｽｲｯﾁを確認して下さい";
inline constexpr char kFileOpenFailed[] = "ﾌｧｲﾙを開くことができません";

// Refusals by the device, by refusal code.
inline constexpr char kRefused64KB[] = "64KBﾊﾞｲﾄｴﾗｰ";
inline constexpr char kRefusedCrc[] = "CRCｴﾗｰ";
inline constexpr char kRefusedFlashErase[] = "ﾌﾗｯｼｭROM消去ｴﾗｰ";
inline constexpr char kRefusedFlashWrite[] = "ﾌﾗｯｼｭROM書き込みｴﾗｰ";
inline constexpr char kRefusedStartLength[] = "ﾀﾞｳﾝﾛｰﾄﾞ開始ｺﾏﾝﾄﾞのﾊﾞｲﾄ数ｴﾗｰ";
inline constexpr char kRefusedIdentification[] = "識別ｺｰﾄﾞｴﾗｰ";
inline constexpr char kRefusedNak[] = "NAKｺﾏﾝﾄﾞｴﾗｰ";

// Failures of the update image during a transfer, and images too large for the
// protocol's 32-bit arithmetic. Nothing is sent from a block that was not read whole.
inline constexpr char kImageReadFailed[] =
    "[ReadFile] Error Code = %d\nﾌｧｲﾙを読み込むことができません。\n送信を中止しました。";
inline constexpr char kImageTruncated[] =
    "ﾌｧｲﾙが送信中に短くなりました。\nﾌｧｲﾙを読み込むことができません。\n送信を中止しました。";
inline constexpr char kImageTooLarge[] =
    "ﾌｧｲﾙが大きすぎます。\n2GB (2147483648ﾊﾞｲﾄ) 未満のﾌｧｲﾙを選んで下さい。";

}  // namespace tovan::text

namespace tovan::text {

// The completion box.
inline constexpr char kCompletionCaption[] = "ファイル送信完了";
inline constexpr char kCompletionText[] =
    "ファイルの送信は完了しました。\n本製品のパケット圏内ランプが消灯したのを\n確認してから電源を切ってください。";

}  // namespace tovan::text
