// Every user-visible text of Tovan, in UTF-8, exactly as the user sees it.
// A "%d" stands for a platform error code in signed decimal, or for the
// number its comment names.
#pragma once

namespace tovan::text {

// Opening the serial port, by how the open call failed (OpenFailure).
inline constexpr char kOpenNullHandle[] =
    "[CreateFile] Error Code = %d \nｼﾘｱﾙｹｰﾌﾞﾙを接続していますか？\nCOMﾎﾟｰﾄは正しいですか？";
// The blank before the first line break belongs to the text, here and in kOpenNullHandle. The
// katakana is half-width, where a voiced sound takes two characters (ﾌﾞ is ﾌ and ﾞ): an editor
// that normalises Unicode could change what the user sees.
inline constexpr char kOpenInvalidHandle[] =
    "Invalid Handle Value = %d \nｼﾘｱﾙｹｰﾌﾞﾙを接続していますか？\nCOMﾎﾟｰﾄは正しいですか？";
inline constexpr char kSetTimeoutsFailed[] = "[SetCommTimeouts] Error Code = %d";
inline constexpr char kGetStateFailed[] = "[GetCommState] Error Code = %d";
inline constexpr char kSetStateFailed[] = "[SetCommState] Error Code = %d";

// The download.
inline constexpr char kWriteFailed[] = "[WriteFile] Error Code = %d\nﾃﾞｰﾀを送ることができません。";
// Starts with the same call and code as kImageReadFailed. The second line makes the difference:
// here it is the port's data that could not be read, there the image file.
inline constexpr char kReadFailed[] = "[ReadFile] Error Code = %d\nﾃﾞｰﾀを読み込むことができません。";
inline constexpr char kNoReply[] = "応答ｴﾗｰ\n電源、ｹｰﾌﾞﾙ、ﾃﾞｨｯﾌﾟｽｲｯﾁを確認して下さい";
// No reply, though bytes came: none of them made a reply frame.
inline constexpr char kNoReplyFrame[] =
    "応答ｴﾗｰ\n機器から届いたﾃﾞｰﾀは応答ﾌﾚｰﾑではありません。\n電源、ｹｰﾌﾞﾙ、ﾃﾞｨｯﾌﾟｽｲｯﾁを確認して下さい";
// Bytes the device sent after a reply, before the next unit was sent or in
// the settling wait: its replies may be one behind, so an accept read may
// have stood for a refusal. "%d" is the block whose reply they followed.
inline constexpr char kStrayAfterStart[] =
    "応答ｴﾗｰ\nﾀﾞｳﾝﾛｰﾄﾞ開始ｺﾏﾝﾄﾞの応答の後に、要求していないﾃﾞｰﾀを受信しました。\n"
    "送信結果は信頼できません。機器を確認して、もう一度送信して下さい";
// Here %d is a block number, not an error code: block 12 reads "ﾌﾞﾛｯｸ12の応答の後に". The texts for the
// start command and the tail name their unit in words and take no number, so a caller has to pick
// the text before it formats.
inline constexpr char kStrayAfterBlock[] =
    "応答ｴﾗｰ\nﾌﾞﾛｯｸ%dの応答の後に、要求していないﾃﾞｰﾀを受信しました。\n"
    "送信結果は信頼できません。機器を確認して、もう一度送信して下さい";
inline constexpr char kStrayAfterTail[] =
    "応答ｴﾗｰ\n最終ﾌﾞﾛｯｸの応答の後に、要求していないﾃﾞｰﾀを受信しました。\n"
    "送信結果は信頼できません。機器を確認して、もう一度送信して下さい";
// The line could not be asked for the bytes waiting on it.
inline constexpr char kLineStateFailed[] = "[ClearCommError] Error Code = %d\nﾃﾞｰﾀを読み込むことができません。";
inline constexpr char kFileOpenFailed[] = "ﾌｧｲﾙを開くことができません";

// Refusals by the device, by refusal code.
inline constexpr char kRefused64KB[] = "64KBﾊﾞｲﾄｴﾗｰ";
// The seven refusal texts take no %d: the device itself said no, and no platform call failed that
// could give a code.
inline constexpr char kRefusedCrc[] = "CRCｴﾗｰ";
inline constexpr char kRefusedFlashErase[] = "ﾌﾗｯｼｭROM消去ｴﾗｰ";
inline constexpr char kRefusedFlashWrite[] = "ﾌﾗｯｼｭROM書き込みｴﾗｰ";
inline constexpr char kRefusedStartLength[] = "ﾀﾞｳﾝﾛｰﾄﾞ開始ｺﾏﾝﾄﾞのﾊﾞｲﾄ数ｴﾗｰ";
inline constexpr char kRefusedIdentification[] = "識別ｺｰﾄﾞｴﾗｰ";
inline constexpr char kRefusedNak[] = "NAKｺﾏﾝﾄﾞｴﾗｰ";

// Failures of the update image during a transfer, and images too large for the
// protocol's 32-bit arithmetic. Nothing is sent from a block that was not read
// whole, and no tail block after bytes that are not the image checked.
inline constexpr char kImageReadFailed[] =
    "[ReadFile] Error Code = %d\nﾌｧｲﾙを読み込むことができません。\n送信を中止しました。";
// A read that meets the end of a file early is no error to the system, it only returns fewer
// bytes. So there is no code to show, and this case has its own text beside kImageReadFailed.
inline constexpr char kImageTruncated[] =
    "ﾌｧｲﾙが送信中に短くなりました。\nﾌｧｲﾙを読み込むことができません。\n送信を中止しました。";
// The opposite case: bytes are still coming after the length the file gave. A file under /proc can
// do this, as it may report length 0 and still have contents.
inline constexpr char kImageLongerThanLength[] =
    "ﾌｧｲﾙの中身がﾌｧｲﾙｻｲｽﾞより長くなっています。\nﾌｧｲﾙを読み込むことができません。\n送信を中止しました。";
inline constexpr char kImageChanged[] =
    "ﾌｧｲﾙが送信中に変更されました。\n送信を中止しました。\nﾌｧｲﾙを確認して、もう一度送信して下さい。";
// 2147483648 is 2 to the power 31, one more than a signed 32-bit number holds, so 2147483647 bytes
// is the largest size these words allow. kHintImageTooLarge states the same limit for the command
// line.
inline constexpr char kImageTooLarge[] =
    "ﾌｧｲﾙが大きすぎます。\n2GB (2147483648ﾊﾞｲﾄ) 未満のﾌｧｲﾙを選んで下さい。";

}  // namespace tovan::text

namespace tovan::text {

// The completion box.
inline constexpr char kCompletionCaption[] = "ファイル送信完了";
// Why Windows should not end the session while a file is being sent.
inline constexpr char kTransferHoldsSession[] = "ファイルを送信中です。送信が終わるまで電源を切らないで下さい。";
// The end of the sending is not the end of the work: the device goes on storing the image, so the
// user is told to wait for the lamp before cutting the power. The text is three lines, and
// kSuccessDialog gives it a fixed area; a longer one needs more height there.
inline constexpr char kCompletionText[] =
    "ファイルの送信は完了しました。\n本製品のパケット圏内ランプが消灯したのを\n確認してから電源を切ってください。";

}  // namespace tovan::text

namespace tovan::text {

// Settings that could not be written (both programs, once a run), followed
// by the folder they were to be kept in.
inline constexpr char kSettingsNotSaved[] =
    "設定を保存できません (Error Code = %d)。\n次のフォルダーに書き込めないため、"
    "今回の設定は次回の起動時に使われません:\n";

// The main dialog (template 102).
inline constexpr char kMainCaption[] = "T7W & M5K バージョンアップユーティリティ";
inline constexpr char kMainTitle[] = "バージョンアップ ユーティリティ";
inline constexpr char kFileButton[] = "ファイル選択";
inline constexpr char kStartButton[] = "開始";
inline constexpr char kExitButton[] = "終了";
inline constexpr char kVersionButton[] = "ﾊﾞｰｼﾞｮﾝ情報";
inline constexpr char kPortButton[] = "ポート設定";
inline constexpr char kFileLabel[] = "送信ファイル名";
inline constexpr char kPortLabel[] = "接続ポート番号";
// The prompts in the file box and the port box begin with one ASCII blank.
inline constexpr char kFilePrompt[] = " ファイル選択ボタンを押して下さい。";
inline constexpr char kPortPrompt[] = " ポート選択ボタンを押して下さい。";
inline constexpr char kChoosePort[] = "COMを選んでください。";
inline constexpr char kCancelledByUser[] = "ユーザによって、キャンセルされました。";
// The system-menu item (string 101) and the menu's standard close item.
inline constexpr char kSysMenuAbout[] = "ﾊﾞｰｼﾞｮﾝ情報(Tovan) (&A)...";
// In a Windows menu "&C" underlines the C as the key that picks the item, and the tab moves
// "Alt+F4" to the right-hand column. That part is only shown: it does not make the key work.
inline constexpr char kSysMenuClose[] = "閉じる(&C)\tAlt+F4";

// The file-open dialog's one file type.
inline constexpr char kImageFilter[] = "Version Up Files (*.bin)";

// The port dialog (template 131).
inline constexpr char kPortDialogCaption[] = "ﾎﾟｰﾄ選択";
inline constexpr char kPortListLabel[] = "ﾎﾟｰﾄ指定";
inline constexpr char kOk[] = "OK";
inline constexpr char kCancel[] = "ｷｬﾝｾﾙ";

// The progress window (template 134): 20 half-width blanks before the word.
inline constexpr char kProgressCaption[] = "                    送信中";
// A Windows progress bar does not paint its window text, so this one stays unseen.
inline constexpr char kProgressBarText[] = "Progress1";

// The version box (template 140).
inline constexpr char kVersionCaption[] = "バージョン情報";
// The ampersand is the full-width one, which Windows does not take as a mnemonic marker, so this
// control does without kNoPrefix. The blank at the end is part of the text.
inline constexpr char kVersionModels[] = "T7W ＆ M5K ";
inline constexpr char kVersionLine[] = "バージョンアップ  ユーティリティ   Ver1.03";

// The about box (template 100); its first line shows "&" as a plain character.
inline constexpr char kAboutCaption[] = "ﾊﾞｰｼﾞｮﾝ情報 Tovan";
// Without kNoPrefix on its control the "&" would vanish and underline the M instead.
inline constexpr char kAboutTitle[] = "T7W&M5K バージョンアップユーティリティ";
inline constexpr char kAboutVersion[] = "Version 1.0.0.3";

}  // namespace tovan::text

namespace tovan::text {

// tovan-cli. "{}" marks where a value goes, in order.
inline constexpr char kCliUsage[] =
    "usage: tovan-cli send [OPTIONS] (--port PORT | --all-matching SELECTOR)... IMAGE\n"
    "       tovan-cli station --image IMAGE (--port PORT | --match SELECTOR)... [--log FILE]\n"
    "                         [--json] [--expect-sha256 HEX]\n"
    "       tovan-cli info [--json] IMAGE\n"
    "       tovan-cli ports [--json]\n"
    "       tovan-cli log verify FILE [--head HEX] [--json]\n"
    "       tovan-cli log summary FILE... [--json] [--html OUT]\n"
    "       tovan-cli --version\n"
    "\n"
    "send   sends the update image IMAGE to the device on every port given, one\n"
    "       download per port at the same time, and ends with a summary table.\n"
    "station  waits for devices and sends IMAGE to each one as it is plugged in, each\n"
    "       on its own, while others go on; a device is sent the image once and then\n"
    "       has to be taken out before its port is used again. Ctrl-C stops taking\n"
    "       new devices, lets the downloads under way stop once their unit on the\n"
    "       wire is answered, prints the tally and exits 130.\n"
    "info   shows how IMAGE goes on the wire, its SHA-256 and how long a download takes.\n"
    "ports  lists the serial devices present and whether a program holds them.\n"
    "log verify  checks the chain of a device log (--log FILE): names the first line\n"
    "       where a record was changed, removed, inserted or moved, every torn line,\n"
    "       and every device whose outcome is unknown (a start with no end).\n"
    "       --head HEX: also that the log still ends in the head send or station\n"
    "       printed. --json: one JSON object.\n"
    "log summary  counts the devices of one or more logs per image, port and hour:\n"
    "       completed, failed, interrupted, outcome unknown, the yield, devices per\n"
    "       hour, and the failures by outcome and message. --json: one JSON object;\n"
    "       --html OUT: also a page with charts that needs nothing else.\n"
    "\n"
    "PORT is \"COM1\" for /dev/ttyS0, a name under /dev such as \"ttyUSB0\", a path,\n"
    "or a selector that names exactly one device:\n"
    "  usb:VID:PID          the USB adapter with this vendor and product id (hex)\n"
    "  usb:VID:PID:SERIAL   the same, with this serial number\n"
    "  serial:SERIAL        the USB adapter with this serial number\n"
    "\n"
    "send options:\n"
    "  --port PORT              a device to send to; may be repeated\n"
    "  --all-matching SELECTOR  every device the selector matches\n"
    "  --quiet                  no progress and no summary; failures still on stderr\n"
    "  --json                   one JSON object per event line on stdout\n"
    "  --trace                  every unit written and every reply read, timed\n"
    "  --trace-crc              --trace, with the CRC of every sector\n"
    "  --sysfs-root DIR, --dev-root DIR, --proc-root DIR\n"
    "                           where port discovery looks (default /sys, /dev, /proc)\n"
    "\n"
    "station options:\n"
    "  --image IMAGE            the update image\n"
    "  --port PORT              a port to watch (a device is there when it exists)\n"
    "  --match SELECTOR         every port the selector matches, or a path pattern\n"
    "                           with * and ? such as '/dev/ttyUSB*'; may be repeated\n"
    "  --json                   one JSON object per event line on stdout\n"
    "  --sysfs-root DIR, --dev-root DIR, --proc-root DIR  as for send\n"
    "\n"
    "send and station also take:\n"
    "  --log FILE               append to FILE a record before each device's first\n"
    "                           byte and one at its end, each flushed to the disk and\n"
    "                           chained to the line before by SHA-256; the log's head\n"
    "                           is printed at the end: JSON lines, or CSV when FILE\n"
    "                           ends in .csv\n"
    "  --expect-sha256 HEX      refuse to start (exit 4) unless the image has this SHA-256\n"
    "\n"
    "exit status (send: a signal's status when it stopped a download, else the first\n"
    "failed port's, in the order given):\n"
    "  0  every download completed\n"
    "  2  usage error\n"
    "  3  the port could not be opened or configured\n"
    "  4  the image could not be opened or read, or is too large\n"
    "  5  a write to the port failed\n"
    "  6  the device refused the download\n"
    "  7  the device did not answer, or sent what no unit asked for\n"
    "  8  reading the device's reply failed\n"
    "  9  the log could not be opened or written (log: read)\n"
    "  10  log verify: the log is not intact\n"
    "  130  interrupted by SIGINT (Ctrl-C): every download stops once the unit on\n"
    "       the wire is answered; a second signal ends the program at once\n"
    "  143  the same, by SIGTERM\n"
    "  129  the same, by SIGHUP (its terminal went away)\n";

inline constexpr char kCliNoCommand[] = "no command given";
inline constexpr char kCliUnknownCommand[] = "unknown command '{}'";
inline constexpr char kCliUnknownOption[] = "unknown option '{}'";
inline constexpr char kCliNeedsValue[] = "{} needs a value";
// Names the options of send. A station calls its selector option --match, so it has its own text
// in kCliNoStationPort.
inline constexpr char kCliNoPort[] = "no port given (--port PORT or --all-matching SELECTOR)";
inline constexpr char kCliNoImage[] = "no image given";
inline constexpr char kCliTwoImages[] = "more than one image given";
inline constexpr char kCliBadSelector[] =
    "'{}' is not a selector: use usb:VID:PID, usb:VID:PID:SERIAL or serial:SERIAL (VID and PID in hex)";
// A warning, not a refusal: the port is still sent to. A pattern such as '/dev/ttyS*' takes in the
// ports of the PC itself, whatever hangs on them. The port goes first here, then the selector.
inline constexpr char kCliMatchNotUsb[] =
    "{} matches '{}' but is no USB device (a port of the PC itself, Bluetooth or remote management?): it is sent "
    "to like a device; name the devices with usb:VID:PID or serial:SERIAL to leave it out";
inline constexpr char kCliMatchesNothing[] =
    "no port matches '{}' yet: a device that appears under it is sent the image; if none ever does, check it "
    "against 'tovan-cli ports'";
// The second {} touches the word before it, so a value put there has to bring its own blank, or be
// empty. The same holds for the {} after "program" in kCliPortBusy and kHintPortHeld.
inline constexpr char kCliPortHeld[] =
    "{} is watched by another station{}: it is left out here until that station lets go of it; a device still "
    "in it then is not sent the image until it has been taken out";
inline constexpr char kCliBeyondLimit[] = "{} is not watched: this station has {} slots, all taken";
inline constexpr char kCliTooManyPorts[] = "{} ports are named, but this station has {} slots";
inline constexpr char kCliNoMatch[] = "no serial device matches '{}'";
// Two adapters of one model share vendor and product id, so only the serial number tells them
// apart. For 2 such devices this reads "'usb:0403:6001' matches 2 devices".
inline constexpr char kCliManyMatches[] =
    "'{}' matches {} devices; name one with usb:VID:PID:SERIAL or serial:SERIAL, or use --all-matching";
inline constexpr char kCliCandidates[] = "devices present:";
inline constexpr char kCliNoDevices[] = "no serial devices present";
inline constexpr char kCliListingUnsupported[] =
    "tovan-cli ports: listing serial ports is not supported on this platform yet; name the port (COMn) instead";
// send runs its downloads at the same time, one per port: a port named twice would get two at once
// on one line.
inline constexpr char kCliPortTwice[] = "the port {} is named more than once";

// The production line: the station, the device log and the image's fingerprint.
inline constexpr char kCliNoStationPort[] = "no port to watch (--port PORT or --match SELECTOR)";
inline constexpr char kCliBadSha256[] = "'{}' is not a SHA-256: give 64 hex digits";
// The hash found comes first and the expected one second; with the two swapped the text still
// reads well but misleads. kCliImageChanged keeps the same order, the new hash before the old.
inline constexpr char kCliImageHashMismatch[] = "the image's SHA-256 is {}, but {} was expected";
inline constexpr char kHintImageHash[] =
    "{} is not the image expected here: check the file, and the hash given with --expect-sha256";
inline constexpr char kCliEmptyImage[] =
    "tovan-cli: the image {} is 0 bytes: it is sent all the same; check that it is the file meant";
inline constexpr char kCliImageChanged[] =
    "the image changed during the download: its bytes now have the SHA-256 {}, not {} as when it was checked";
inline constexpr char kCliLogOpenFailed[] = "tovan-cli: the log {} cannot be written: {} (error {}); no device was sent the image";
// Appending a record would alter the very image being sent, so this case is refused before
// anything is written.
inline constexpr char kCliLogIsImage[] =
    "tovan-cli: the log {} is the image being sent: nothing was written to it, and no device is taken; choose "
    "another log file";
inline constexpr char kCliLogNotOurs[] =
    "tovan-cli: the log {} holds something other than device records (its first line is no record or CSV header "
    "of tovan-cli): nothing was written to it, and no device is taken; choose another log file, a new or an empty one";
inline constexpr char kCliLogReopened[] =
    "tovan-cli: the log {} was moved or deleted: the records go on in a file opened again at that path";
inline constexpr char kCliStationImageChanged[] =
    "tovan-cli: the image {} changed or cannot be read since the station checked it: no new device is taken; "
    "restart the station once the image is as it should be";
// The start record goes to the log before the device's first byte. When it fails the device has
// been sent nothing, which this text can therefore state; kCliLogWriteFailed says only that no new
// device is taken.
inline constexpr char kCliLogStartFailed[] =
    "tovan-cli: the start of {} could not be written to the log {}: {} (error {}); it was not sent the image, and "
    "no new device is taken";
inline constexpr char kCliLogWriteFailed[] =
    "tovan-cli: the record of {} could not be written to the log {}: {} (error {}); no new device is taken";

// The station's view.
inline constexpr char kCliPlugged[] = "{}: plugged in{}";
inline constexpr char kCliRemoveDevice[] = "{}: {}: remove the device";
inline constexpr char kCliRemoved[] = "{}: removed";
// Interrupted devices have no place in this line, while the window's kStationTally counts them.
inline constexpr char kCliTally[] = "tally: {} completed, {} failed, {} devices/hour";
// The device log's head as the run ends, to be written down outside the log.
inline constexpr char kCliLogHead[] = "log head: record {}, sha256 {}";
inline constexpr char kHoldersMore[] = " and {} more";
// The live view's one line for the slots a terminal has no room for: their
// count, then their ports.
inline constexpr char kCliLiveIdle[] = "{} idle: {}";
// The idle slots are counted within the first number: "7 more (5 idle)" means 7 slots in all, 2 of
// them busy.
inline constexpr char kCliLiveNotShown[] = "{} more ({} idle): {}";
inline constexpr char kCliPortBusy[] =
    "held by another program{} as it appeared: waiting up to {} s for it to let go of the port";
// All bytes have been sent by then, but the device was still writing them to its flash, so it has
// to be flashed again. kCliInterruptedSettling is the milder case: the device stays plugged in and
// can finish.
inline constexpr char kCliRemovedWhileStoring[] =
    "taken out in settling wait {} of {}, before it had stored the image: flash this device again";

// Hints after a failure: what failed and how to fix it.
inline constexpr char kHintPortMissing[] =
    "the port {} does not exist: check the name, or run 'tovan-cli ports' to list the serial devices present";
inline constexpr char kHintPortHeld[] =
    "the port {} is held by another program{}: close that program and send again";
// The general form, which names no group for certain; kHintPortDeniedGroup names the one the port
// belongs to. Both ask for a new login, since a session takes its groups as it starts.
inline constexpr char kHintPortDenied[] =
    "no permission to open {}: add the user to the port's group (often 'dialout') and log in again";
inline constexpr char kHintPortDeniedGroup[] =
    "no permission to open {}: add the user to its group '{}' and log in again";
// Joining a group would not help here, as the port's mode lets no group in: the port needs one
// first, then the user.
inline constexpr char kHintPortDeniedOwnerOnly[] =
    "no permission to open {}: no group can open it, only its owner ({}): give the port a group that may read and "
    "write it (a udev rule), then add the user to that group";
inline constexpr char kHintNotSerial[] =
    "{} is not a serial device: name a serial port (see 'tovan-cli ports')";
inline constexpr char kHintOwnTerminal[] =
    "{} is this program's own terminal, not a serial device: name the port the device is on (see 'tovan-cli ports')";
// Here the name still exists but nothing is behind it, unlike kHintPortMissing, where the name
// itself is absent.
inline constexpr char kHintPortGone[] =
    "no device answers behind {}: plug the adapter in again, or run 'tovan-cli ports'";
inline constexpr char kHintTooManyOpen[] =
    "cannot open {}: too many open files: raise 'ulimit -n' or send to fewer ports at once";
// Gives no advice of its own: the system's words and code have to tell the user what went wrong.
inline constexpr char kHintPortOther[] = "the port {} could not be set up: {} (error {})";
inline constexpr char kHintImageOpen[] =
    "cannot open the image {}: {} (error {}): check the path and that the file is readable";
// A pipe or a directory has no length that counts the image's bytes, and the number of blocks
// follows from that length.
inline constexpr char kHintImageNotRegular[] =
    "{} is not a regular file: name the image file itself";
inline constexpr char kHintImageBeingWritten[] =
    "another program is writing the image {}: wait until it has finished, then send again";
inline constexpr char kHintImageTooLarge[] =
    "the image {} is {} bytes: images must be smaller than 2 GiB (2147483648 bytes)";
inline constexpr char kHintImageRead[] =
    "the image {} could not be read to its end: keep the file unchanged during a download and send again";
inline constexpr char kHintImageLonger[] =
    "{} holds more bytes than its length says (a file of /proc or /sys?): copy the image into a regular file and "
    "send that";
inline constexpr char kHintImageRestart[] =
    "the image {} changed or cannot be read since the station checked it: restart the station, then flash this "
    "device again";
inline constexpr char kHintWrite[] =
    "writing unit {} to {} failed: {} (error {}): check the cable and the adapter, then send again";
// Unit first, then port, as in kHintWrite. The texts from kHintNoReply to kHintRefused turn this
// round and start with the port; the bare {} marks do not show a mix-up.
inline constexpr char kHintRead[] =
    "reading the reply to unit {} on {} failed: {} (error {}): check the cable and the adapter, then send again";
inline constexpr char kHintNoReply[] =
    "the device on {} did not answer unit {}: check its power, the cable and the DIP switches, and that this is its port";
// Port, unit, byte count. In kHintStrayReply the count comes before the unit.
inline constexpr char kHintNoReplyFrame[] =
    "the device on {} answered unit {} with {} byte(s) that make no reply frame: check its power, the cable, "
    "the line's speed and the DIP switches, and that this is its port";
// Replies one behind: an extra reply after unit 4 is read as the answer to unit 5, and a refusal
// of 5 is then read as the answer to 6. After the last unit no further reply is awaited that would
// bring it to light.
inline constexpr char kHintStrayReply[] =
    "the device on {} sent {} byte(s) that no unit asked for after its reply to unit {}: its replies may be one "
    "behind, so a refusal may have gone unread and the outcome cannot be trusted; check the device, then send "
    "again";
inline constexpr char kHintRefused[] =
    "the device on {} refused unit {} with code {}: check that the image is meant for this device, then send again";

// Progress and summary.
inline constexpr char kCliSending[] = "{}: sending {} bytes: {} data block(s) and a tail block of {} bytes";
inline constexpr char kCliSummaryHeader[] = "summary:";

// A send stopped by a signal, and output that could not be written.
inline constexpr char kCliStopping[] =
    "tovan-cli: stopping after the units on the wire have been answered; a second signal ends at once";
// The second number is one more than the first: stopped after unit 7 of 20, it reads "units 8 to
// 20".
inline constexpr char kCliInterrupted[] =
    "interrupted after unit {}; units {} to {} were not sent: the device has not got the whole image; send it again";
// The transfer is whole in this case, so the text does not ask to send again, as kCliInterrupted
// does, but to keep the power on.
inline constexpr char kCliInterruptedSettling[] =
    "interrupted in settling wait {} of {}: the device has all the data and is still storing it; "
    "keep it powered until its lamp goes out";
// A start record without its end record is what log verify reports as outcome unknown.
inline constexpr char kCliEndedBySystem[] =
    "tovan-cli: Windows ended the program before its downloads had stopped: the log may lack the records of the "
    "devices still on the wire; send to them again";
inline constexpr char kCliOutputFailed[] = "tovan-cli: the output could not be written: {} (error {})";

}  // namespace tovan::text
