#include "platform/ui/terminal.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <exception>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

#include <curses.h>

namespace {

int gResizePipe[2] = {-1, -1};

void OnWindowChange(int) {
    char c = 1;
    ssize_t written = write(gResizePipe[1], &c, 1);
    (void)written;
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

bool IsLine(const tScreen& screen, int x, int y, char ch) {
    const tCell& c = screen.At(x, y);
    return (c.Attr & caLine) && (c.Ch == ch || c.Ch == '+');
}

wchar_t GlyphOf(const tScreen& screen, int x, int y) {
    const tCell& cell = screen.At(x, y);
    if (cell.Attr & caHalfBlock) return L'\u2580';
    if (cell.Attr & caLine) {
        if (cell.Ch == '-') return L'\u2500';
        if (cell.Ch == '|') return L'\u2502';
        // A corner takes its shape from the lines that meet in it.
        bool right = IsLine(screen, x + 1, y, '-'), down = IsLine(screen, x, y + 1, '|');
        return right ? (down ? L'\u250c' : L'\u2514') : (down ? L'\u2510' : L'\u2518');
    }
    if (cell.Ch == 16) return L'\u25ba';
    if (cell.Ch == 17) return L'\u25c4';
    return static_cast<wchar_t>(Cp1250ToUnicode(static_cast<unsigned char>(cell.Ch)));
}

std::terminate_handler gPreviousTerminate = nullptr;

void GiveTerminalBack() {
    WriteRaw("\x1b[?1002l\x1b[?1006l\x1b>");
    endwin();
}

// An exception nobody caught must not leave the user's terminal in raw mode.
[[noreturn]] void TerminateWithTerminal() {
    GiveTerminalBack();
    if (gPreviousTerminate) gPreviousTerminate();
    std::abort();
}

}  // namespace

tTerminal::tTerminal() {
    setlocale(LC_ALL, "");
    if (pipe(gResizePipe) == 0) {
        fcntl(gResizePipe[0], F_SETFL, O_NONBLOCK);
        fcntl(gResizePipe[1], F_SETFL, O_NONBLOCK);
    }
    initscr();
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    if (has_colors()) start_color();
    curs_set(0);
    refresh();
    signal(SIGWINCH, OnWindowChange);
    WriteRaw("\x1b[?1002h\x1b[?1006h\x1b=");  // mouse press, drag and release; keypad codes
    gPreviousTerminate = std::set_terminate(TerminateWithTerminal);
    Application().SetFrontEnd(this);
}

tTerminal::~tTerminal() {
    if (Application().FrontEnd() == this) Application().SetFrontEnd(nullptr);
    std::set_terminate(gPreviousTerminate);
    signal(SIGWINCH, SIG_DFL);
    GiveTerminalBack();
    for (int& fd : gResizePipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int tTerminal::Columns() const { return COLS; }
int tTerminal::Rows() const { return LINES; }

bool tTerminal::ShowsPictures() const { return has_colors() && COLORS >= 256; }

void tTerminal::Beep() { beep(); }

void tTerminal::Take(const std::vector<tInputEvent>& events) {
    for (const tInputEvent& e : events) {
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

std::optional<tInputEvent> tTerminal::WaitEvent(int64_t deadlineMs, bool mustWait) {
    for (;;) {
        if (!Pending.empty()) {
            tInputEvent e = Pending.front();
            Pending.pop_front();
            return e;
        }
        int64_t now = TheClock().MonotonicMs();
        int timeout = deadlineMs < 0 ? (mustWait ? -1 : 0) : static_cast<int>(std::max<int64_t>(0, deadlineMs - now));
        if (!mustWait && deadlineMs >= 0) timeout = 0;
        if (Keys.Waiting() && (timeout < 0 || timeout > 30)) timeout = 30;  // a lone Esc
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gResizePipe[0], POLLIN, 0}};
        int ready = poll(fds, gResizePipe[0] >= 0 ? 2 : 1, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            if (Keys.Waiting()) {
                Take(Keys.Flush());
                continue;
            }
            return std::nullopt;
        }
        if (gResizePipe[0] >= 0 && (fds[1].revents & POLLIN)) {
            char drain[16];
            while (read(gResizePipe[0], drain, sizeof drain) > 0) {}
            winsize size{};
            if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) resize_term(size.ws_row, size.ws_col);
            tInputEvent e;
            e.Kind = tInputEvent::Resize;
            return e;
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) throw tFrontEndClosed("the terminal was closed");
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
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const tCell& cell = screen.At(x, y);
            attr_t attr = A_NORMAL;
            if (cell.Attr & caBold) attr |= A_BOLD;
            if (cell.Attr & caReverse) attr |= A_REVERSE;
            if (cell.Attr & caUnderline) attr |= A_UNDERLINE;
            wchar_t text[2] = {GlyphOf(screen, x, y), 0};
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
    }
    refresh();
}
