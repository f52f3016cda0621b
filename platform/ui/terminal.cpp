#include "platform/ui/terminal.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <curses.h>
#include <term.h>

namespace {

// Signals reach the loop through this pipe, one byte each: the signal number.
int gSignalPipe[2] = {-1, -1};
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int number) {
    char c = static_cast<char>(number);
    ssize_t written = write(gSignalPipe[1], &c, 1);
    (void)written;
}

bool LocaleIsUtf8() {
    const char* charset = nl_langinfo(CODESET);
    return std::strcmp(charset, "UTF-8") == 0 || std::strcmp(charset, "utf8") == 0;
}

// The screen shows UTF-8 whatever the locale says when the locale cannot (C, or a locale that
// was never generated, as over SSH): a UTF-8 character type that exists is taken instead. A
// locale of another real character set (Latin-2) stays; ncurses converts to it.
bool SetUpLocale() {
    setlocale(LC_ALL, "");
    if (LocaleIsUtf8()) return true;
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") != 0) return false;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "cs_CZ.UTF-8"})
        if (setlocale(LC_CTYPE, name) && LocaleIsUtf8()) return true;
    std::fprintf(stderr,
                 "RAVORO: no UTF-8 locale is installed, so frames are drawn in ASCII and Czech letters "
                 "cannot be shown. Generate one (C.UTF-8 or cs_CZ.UTF-8) and set LANG to it.\n");
    return false;
}

// A terminal that cannot place the cursor cannot show windows at all.
void RequireCursorAddressing() {
    char* move = tigetstr(const_cast<char*>("cup"));
    if (move != nullptr && move != reinterpret_cast<char*>(-1)) return;
    endwin();
    const char* term = std::getenv("TERM");
    std::fprintf(stderr,
                 "RAVORO: the terminal \"%s\" cannot place the cursor, so windows cannot be shown. "
                 "Start the program in a terminal such as xterm (TERM=xterm-256color).\n",
                 term ? term : "");
    std::exit(1);
}

void WriteRaw(const char* text) {
    size_t length = 0;
    while (text[length]) ++length;
    ssize_t written = write(STDOUT_FILENO, text, length);
    (void)written;
}

// The colour numbers of the terminal: direct colour, the xterm 256 palette, or the basic eight.
int TerminalColor(tColor c) {
    int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    if (COLORS >= 0x1000000) return (r << 16) | (g << 8) | b;
    if (COLORS >= 256) {
        auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
        int cube = 16 + 36 * level(r) + 6 * level(g) + level(b);
        int grey = (r + g + b) / 3;
        int greyIndex = grey < 8 ? 16 : grey > 238 ? 231 : 232 + (grey - 8) / 10;
        auto value = [](int l) { return l == 0 ? 0 : 55 + 40 * l; };
        auto distance = [&](int rr, int gg, int bb) { return (r - rr) * (r - rr) + (g - gg) * (g - gg) + (b - bb) * (b - bb); };
        int greyValue = greyIndex >= 232 ? 8 + 10 * (greyIndex - 232) : greyIndex == 16 ? 0 : 255;
        bool useGrey = distance(greyValue, greyValue, greyValue) <
                       distance(value(level(r)), value(level(g)), value(level(b)));
        return useGrey ? greyIndex : cube;
    }
    int index = (r > 96 ? 1 : 0) | (g > 96 ? 2 : 0) | (b > 96 ? 4 : 0);
    return index;  // COLOR_BLACK .. COLOR_WHITE share these bit values
}

wchar_t GlyphOf(const tCell& cell, bool utf8) {
    if (!utf8) {
        // Box lines and blocks in ASCII; a letter the locale's character set lacks as "?".
        if (cell.Attr & caHalfBlock) return L' ';
        if (cell.Ch == 16 || cell.Ch == 17) return cell.Ch == 16 ? L'>' : L'<';
        wchar_t letter = static_cast<wchar_t>(Cp1250ToUnicode(static_cast<unsigned char>(cell.Ch)));
        char bytes[MB_LEN_MAX];
        return letter < 0x80 || std::wctomb(bytes, letter) > 0 ? letter : L'?';
    }
    if (cell.Attr & caHalfBlock) return L'\u2580';
    if (cell.Attr & caLine) {
        if (cell.Ch == '-') return L'\u2500';
        if (cell.Ch == '|') return L'\u2502';
        // A corner is the frame's own, whatever frame of another window touches it.
        bool bottom = cell.Attr & caCornerBottom, right = cell.Attr & caCornerRight;
        return bottom ? (right ? L'\u2518' : L'\u2514') : (right ? L'\u2510' : L'\u250c');
    }
    if (cell.Ch == 16) return L'\u25ba';
    if (cell.Ch == 17) return L'\u25c4';
    return static_cast<wchar_t>(Cp1250ToUnicode(static_cast<unsigned char>(cell.Ch)));
}

int Brightness(tColor c) { return 3 * RedOf(c) + 6 * GreenOf(c) + BlueOf(c); }

std::terminate_handler gPreviousTerminate = nullptr;

// Mouse press, drag and release; keypad codes.
constexpr const char* kMouseAndKeypadOn = "\x1b[?1002h\x1b[?1006h\x1b=";
constexpr const char* kMouseAndKeypadOff = "\x1b[?1002l\x1b[?1006l\x1b>";

void GiveTerminalBack() {
    tCrashHandback::Disarm();
    WriteRaw(kMouseAndKeypadOff);
    endwin();
}

// What endwin() would write, for a crash, which cannot call it: plain attributes, the cursor
// shown, the alternate screen left, then mouse and keypad modes off.
std::string CrashResetSequence() {
    std::string reset;
    for (const char* name : {"sgr0", "cnorm", "rmcup"}) {
        char* text = tigetstr(const_cast<char*>(name));
        if (text != nullptr && text != reinterpret_cast<char*>(-1)) reset += text;
    }
    return reset + kMouseAndKeypadOff;
}

// An exception nobody caught must not leave the user's terminal in raw mode.
[[noreturn]] void TerminateWithTerminal() {
    GiveTerminalBack();
    if (gPreviousTerminate) gPreviousTerminate();
    std::abort();
}

}  // namespace

tTerminal::tTerminal() {
    InputIsTerminal = isatty(STDIN_FILENO) == 1;
    Utf8 = SetUpLocale();
    Keys.InputCode = InputCodeFromSettings(std::getenv("RAVORO_INPUT"), nl_langinfo(CODESET));
    if (pipe(gSignalPipe) == 0) {
        fcntl(gSignalPipe[0], F_SETFL, O_NONBLOCK);
        fcntl(gSignalPipe[1], F_SETFL, O_NONBLOCK);
    }
    initscr();
    RequireCursorAddressing();
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    if (has_colors()) start_color();
    curs_set(0);
    refresh();
    signal(SIGWINCH, OnSignal);
    for (int number : kQuitSignals) signal(number, OnSignal);
    WriteRaw(kMouseAndKeypadOn);
    Crash.Arm(CrashResetSequence());
    gPreviousTerminate = std::set_terminate(TerminateWithTerminal);
    Application().SetFrontEnd(this);
}

tTerminal::~tTerminal() {
    if (Application().FrontEnd() == this) Application().SetFrontEnd(nullptr);
    std::set_terminate(gPreviousTerminate);
    signal(SIGWINCH, SIG_DFL);
    for (int number : kQuitSignals) signal(number, SIG_DFL);
    GiveTerminalBack();
    for (int& fd : gSignalPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int tTerminal::Columns() const { return COLS; }
int tTerminal::Rows() const { return LINES; }

bool tTerminal::ShowsPictures() const { return has_colors() && COLORS >= 256; }

void tTerminal::Beep() { beep(); }

void tTerminal::SetClipboardText(const std::string& text) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string utf8 = Cp1250ToUtf8(text), encoded;
    for (std::size_t i = 0; i < utf8.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(utf8[i]) << 16;
        if (i + 1 < utf8.size()) n |= static_cast<uint8_t>(utf8[i + 1]) << 8;
        if (i + 2 < utf8.size()) n |= static_cast<uint8_t>(utf8[i + 2]);
        encoded += digits[(n >> 18) & 63];
        encoded += digits[(n >> 12) & 63];
        encoded += i + 1 < utf8.size() ? digits[(n >> 6) & 63] : '=';
        encoded += i + 2 < utf8.size() ? digits[n & 63] : '=';
    }
    WriteRaw(("\033]52;c;" + encoded + "\a").c_str());
}

void tTerminal::HandOverTerminal() { GiveTerminalBack(); }

void tTerminal::TakeTerminalBack() {
    reset_prog_mode();
    WriteRaw(kMouseAndKeypadOn);
    Crash.Arm(CrashResetSequence());
    clearok(curscr, TRUE);
    wrefresh(curscr);
}

void tTerminal::Quit(int status) {
    if (OnQuit) OnQuit(status);
    GiveTerminalBack();
    std::fflush(nullptr);
    std::_Exit(status);
}

void tTerminal::Take(const std::vector<tInputEvent>& events) {
    for (const tInputEvent& e : events) {
        if (e.Kind == tInputEvent::Key && e.KeyCode == 'L' && e.Shift == ssCtrl) {
            // Ctrl+L repaints the whole screen, as in other terminal programs; the window gets
            // the key as well (a list reads its file again).
            clearok(curscr, TRUE);
            wrefresh(curscr);
        }
        if (e.Kind != tInputEvent::MouseDown || e.Button != tMouseButton::Left) {
            Pending.push_back(e);
            continue;
        }
        int64_t now = TheClock().MonotonicMs();
        bool twice = LastLeftDownMs >= 0 && now - LastLeftDownMs <= 400 && e.X == LastLeftX && e.Y == LastLeftY;
        Pending.push_back(e);
        if (twice) {
            Pending.back().Kind = tInputEvent::DoubleClick;  // the second press is the double click
            Pending.back().Shift |= ssDouble;
            LastLeftDownMs = -1;
        } else {
            LastLeftDownMs = now;
            LastLeftX = e.X;
            LastLeftY = e.Y;
        }
    }
}

// A signal that ends the program is kept for the next wait for input (see WaitEvent); a change
// of the window size is an event.
std::optional<tInputEvent> tTerminal::TakeSignals() {
    char numbers[16];
    bool resized = false;
    for (ssize_t n; (n = read(gSignalPipe[0], numbers, sizeof numbers)) > 0;)
        for (ssize_t i = 0; i < n; ++i) {
            if (numbers[i] != SIGWINCH) {
                if (QuitStatus < 0) QuitStatus = 128 + numbers[i];
                continue;
            }
            resized = true;
        }
    if (!resized) return std::nullopt;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) resize_term(size.ws_row, size.ws_col);
    // The terminal may have wrapped or cleared what it showed: the next frame is drawn whole.
    clearok(curscr, TRUE);
    tInputEvent e;
    e.Kind = tInputEvent::Resize;
    return e;
}

// A quit (a signal, the end of the input, a terminal gone) ends the program only at a wait for
// input, where no window is half way through its work: a long run's ProcessMessages, which does
// not wait, leaves it for later, so the run's writes complete.
std::optional<tInputEvent> tTerminal::WaitEvent(int64_t deadlineMs, bool mustWait) {
    for (;;) {
        if (!Pending.empty()) {
            tInputEvent e = Pending.front();
            Pending.pop_front();
            return e;
        }
        if (QuitStatus >= 0) {
            if (mustWait) Quit(QuitStatus);
            return std::nullopt;
        }
        int64_t now = TheClock().MonotonicMs();
        int timeout = deadlineMs < 0 ? (mustWait ? -1 : 0) : static_cast<int>(std::max<int64_t>(0, deadlineMs - now));
        if (!mustWait && deadlineMs >= 0) timeout = 0;
        if (Keys.Waiting() && (timeout < 0 || timeout > 30)) timeout = 30;  // a lone Esc
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gSignalPipe[0], POLLIN, 0}};
        int ready = poll(fds, gSignalPipe[0] >= 0 ? 2 : 1, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (gSignalPipe[0] >= 0)
            if (auto resize = TakeSignals()) return resize;
        if (QuitStatus >= 0) continue;
        if (ready <= 0) {
            if (Keys.Waiting()) {
                Take(Keys.Flush());
                continue;
            }
            return std::nullopt;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[256];
            ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            // A terminal in raw mode reads nothing only once it hung up (its window was closed);
            // other input has ended: nobody is left to type.
            if (n == 0) QuitStatus = InputIsTerminal ? 128 + SIGHUP : 0;
            if (n < 0 && errno != EINTR && errno != EAGAIN) QuitStatus = 128 + SIGHUP;
            if (n > 0) Take(Keys.Feed(std::string(buffer, static_cast<size_t>(n))));
        }
    }
}

int tTerminal::ColorPair(tColor fg, tColor bg) {
    if (!has_colors()) return 0;
    int pair = alloc_pair(TerminalColor(fg), TerminalColor(bg));
    return pair < 0 ? 0 : pair;
}

void tTerminal::Present(const tScreen& screen) {
    int rows = std::min(screen.Rows(), LINES), cols = std::min(screen.Columns(), COLS);
    bool colors = has_colors();
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const tCell& cell = screen.At(x, y);
            attr_t attr = A_NORMAL;
            if (cell.Attr & caBold) attr |= A_BOLD;
            if (cell.Attr & caUnderline) attr |= A_UNDERLINE;
            // Without colours a dark background (a selection, a current row) shows reversed.
            bool reverse = cell.Attr & caReverse;
            if (!colors && Brightness(cell.Bg) < Brightness(cell.Fg)) reverse = !reverse;
            if (reverse) attr |= A_REVERSE;
            wchar_t text[2] = {GlyphOf(cell, Utf8), 0};
            cchar_t out;
            int pair = ColorPair(cell.Fg, cell.Bg);
            setcchar(&out, text, attr, static_cast<short>(pair < 32768 ? pair : 0), &pair);
            mvadd_wch(y, x, &out);
        }
    if (screen.CursorX >= 0 && screen.CursorY >= 0) {
        curs_set(1);
        move(screen.CursorY, screen.CursorX);
    } else {
        curs_set(0);
        move(0, 0);  // a cursor left where the screen has shrunk away confuses the next frame
    }
    refresh();
}
