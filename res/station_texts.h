// Every text of the station window, tovan-station and TovanStation.exe, in
// UTF-8. "{}" marks where a value goes, in order.
#pragma once

namespace tovan::text {

inline constexpr char kStationCaption[] = "T7W & M5K 量産書き込みステーション";
inline constexpr char kStationImageLabel[] = "送信ファイル";
inline constexpr char kStationExpectLabel[] = "期待SHA-256";
inline constexpr char kStationLogLabel[] = "記録ファイル";
inline constexpr char kStationPortsLabel[] = "ポート";
inline constexpr char kStationMatchLabel[] = "パターン";
inline constexpr char kStationShaLabel[] = "SHA-256";
inline constexpr char kStationStart[] = "開始";
inline constexpr char kStationStop[] = "停止";

// The image as the station checked it.
inline constexpr char kStationImageInfo[] = "{}　{} バイト";
inline constexpr char kStationImageUnknown[] = "開始するとファイルを確認します";
inline constexpr char kStationShaMatches[] = "SHA-256 一致";
inline constexpr char kStationShaDiffers[] = "SHA-256 不一致\n書き込みません";
inline constexpr char kStationImageRefused[] = "送信できません";

// The tally.
inline constexpr char kStationTally[] = "完了 {} 台　失敗 {} 台　中断 {} 台　{} 台/時";
// The device log's head after its last record, for the shift sheet: the
// record's number and the SHA-256 of its line.
inline constexpr char kStationLogHeadLabel[] = "記録の末尾";
inline constexpr char kStationLogHead[] = "{} 件目　SHA-256 {}";

// What stops the station before or while it runs, and the log.
inline constexpr char kStationShaRefused[] = "送信ファイルの SHA-256 が期待SHA-256 と異なるため、書き込みません。";
inline constexpr char kStationImageFailed[] = "送信ファイル「{}」を送信できません：{}";
inline constexpr char kStationPortsTwice[] = "同じ機器を指すポートが二つあります。ポートの指定を見直して下さい。";
inline constexpr char kStationLogReopened[] = "記録ファイル「{}」が移動または削除されたため、開き直しました。";
inline constexpr char kStationMatchesNothing[] =
    "「{}」に一致するポートはまだありません。機器をつなぐと書き込みます。つないでも始まらないときはパターンを確かめて下さい。";
inline constexpr char kStationMatchNotUsb[] =
    "{} はUSB機器ではありませんが「{}」に一致するため書き込み対象です。除くには usb: か serial: で指定して下さい。";
inline constexpr char kStationPortHeld[] =
    "{} は他のステーション{}が使用中のため、ここでは監視しません。空いたら引き継ぎます（残っている機器は一度取り外して下さい）。";
inline constexpr char kStationLogFailed[] = "記録ファイル「{}」に書き込めません。新しい機器は受け付けません。";
// The same in a box, with the system's words and code: what to mend.
inline constexpr char kStationLogFailedBox[] =
    "記録ファイルに書き込めません。\n\n{}\n{}（エラー {}）\n\n新しい機器は受け付けません。書き込み中の機器は最後まで書き込みます。"
    "記録ファイルの場所と空き容量を確かめてから、もう一度開始して下さい。";
// A file refused as the log, in a box: which, why, and what to do. It was left as it was.
inline constexpr char kStationLogIsImageBox[] =
    "記録ファイル「{}」は送信ファイルと同じファイルです。\n\n"
    "このファイルには何も書き込んでいません。別の記録ファイルを指定して下さい。";
inline constexpr char kStationLogNotOursBox[] =
    "記録ファイル「{}」には機器の記録ではない内容があります。\n\n"
    "このファイルには何も書き込んでいません。別の記録ファイル（新しいファイルか空のファイル）を指定して下さい。";
inline constexpr char kStationImageChanged[] =
    "送信ファイル「{}」が開始後に変わったか、読めなくなりました。新しい機器は受け付けません。";
// The same in a box, with the system's words and code where there are some.
inline constexpr char kStationImageChangedBox[] =
    "送信ファイルが開始後に変わったか、読めなくなりました。\n\n{}{}\n\n新しい機器は受け付けません。書き込み中の機器は最後まで書き込みます。"
    "送信ファイルを確かめてから、もう一度開始して下さい。";
inline constexpr char kStationSystemError[] = "\n{}（エラー {}）";
inline constexpr char kStationEmptyImage[] = "送信ファイル「{}」は 0 バイトです。ファイルを確かめて下さい。";
inline constexpr char kStationEmptyMark[] = "0 バイトのファイル";

// The station's course.
inline constexpr char kStationReady[] = "ファイルとポートを指定して、開始を押して下さい。";
inline constexpr char kStationRunning[] = "機器の接続を待っています。";
inline constexpr char kStationFinishing[] = "終了処理中：送信中の機器の書き込みが終わるのを待っています。";
inline constexpr char kStationEnded[] = "停止しました。";
// Asked before a stop that would cut devices short, and before closing a
// running station; No is the default, so a stray Enter or Esc stops nothing.
inline constexpr char kStationAskStop[] = "{} 台の機器が書き込み中です。停止しますか？";
inline constexpr char kStationAskClose[] = "ステーションは動作中です。停止して閉じますか？";
// Why Windows should not end the session while the station runs.
inline constexpr char kStationHoldsSession[] = "機器への書き込み中です。停止して記録を書き終えるまでお待ち下さい。";
inline constexpr char kStationNoImage[] = "送信ファイルを指定して下さい。";
inline constexpr char kStationNoSlots[] = "ポートかパターンを指定して下さい。";
inline constexpr char kStationBadSha[] = "期待SHA-256 は16進数64桁で指定して下さい。";
inline constexpr char kStationBadMatch[] = "パターン「{}」は正しくありません。";
inline constexpr char kStationTooManyPorts[] = "ポートは {} 個まで指定できます。ポートを減らして下さい。";
inline constexpr char kStationBeyondLimit[] = "表示できるのは {} 台までです：{} は監視せず、書き込みません。";
inline constexpr char kStationUsage[] =
    "tovan-station [--image ファイル] [--expect-sha256 16進数] [--port ポート]... [--match パターン]... "
    "[--log ファイル] [--start]";
inline constexpr char kStationBadArgument[] = "コマンドラインが正しくありません：{}\n{}";

// A slot's tile: its state in words, and what to do next.
inline constexpr char kTileWaiting[] = "待機中";
inline constexpr char kTileWaitingNext[] = "機器を接続して下さい";
// Every idle tile of a station that takes no devices, and why.
inline constexpr char kTileHalted[] = "受付停止";
inline constexpr char kTileHaltedStopped[] = "停止中です\n機器を接続しないで下さい";
inline constexpr char kTileHaltedLog[] = "記録ファイルに書き込めません\n機器を接続しないで下さい";
inline constexpr char kTileHaltedImage[] = "送信ファイルが変わったか読めません\n機器を接続しないで下さい";
inline constexpr char kTileSending[] = "送信中";
inline constexpr char kTileStoring[] = "書き込み中";
inline constexpr char kTileStoringNext[] = "電源を切らないで下さい\nあと {} 秒 ({}/{})";
inline constexpr char kTileDone[] = "完了";
inline constexpr char kTileFailed[] = "失敗";
inline constexpr char kTileInterrupted[] = "中断";
// Each state's mark before its words, so that the states are told apart
// without their colours.
inline constexpr char kTileWaitingMark[] = "□";
inline constexpr char kTileSendingMark[] = "▶";
inline constexpr char kTileStoringMark[] = "…";
inline constexpr char kTileDoneMark[] = "✓";
inline constexpr char kTileFailedMark[] = "×";
inline constexpr char kTileInterruptedMark[] = "‖";
inline constexpr char kTileHaltedMark[] = "■";
inline constexpr char kTileRemove[] = "取り外して下さい";
inline constexpr char kTileLast[] = "前回：{} {}";
inline constexpr char kTileNoIdentity[] = "USB情報なし";
inline constexpr char kTilePortBusy[] = "他のプログラム{}が使用中：空くまで最大 {} 秒待ちます";
// Its start could not be recorded: the device was sent nothing.
inline constexpr char kTileLogNotSent[] = "記録ファイルに書き込めないため\n送信していません";
// After the port or the line failed: the device may hold part of the image.
inline constexpr char kTileLineFailed[] = "取り外してからもう一度書き込んで下さい";
inline constexpr char kTileRemovedWhileStoring[] = "書き込み中に取り外されました\nもう一度書き込んで下さい";
inline constexpr char kTileStopped[] = "停止により中断しました\nもう一度書き込んで下さい";
// Stopped in the storing wait: the device has every byte and writes its
// flash. Short enough for a tile's two lines of advice, the power first.
inline constexpr char kTileStoppedWhileStoring[] = "電源を切らないで下さい\nランプ消灯後に外して下さい";

}  // namespace tovan::text
