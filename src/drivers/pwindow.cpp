// pwindow.cpp -- the window presenter (SDL2): shows the framebuffer scaled to fill the window
// with its aspect kept and crisp pixels (no smaller than where the text stays readable) and
// turns keys and buttons into the machine's key coding and pointer events.
#include <SDL.h>
#include <dlfcn.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "drivers/fb.h"
#include "drivers/keynames.h"
#include "drivers/pngout.h"
#include "drivers/presint.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace facet {

namespace {

// The window library is loaded when the first window opens, not at the start: a picture made
// from the command line opens none, and the library with the display and sound libraries it
// brings would cost every start some milliseconds to load and resolve.
#define SDLCALLS(F) F(CreateRenderer) F(CreateTexture) F(CreateWindow) F(DestroyRenderer) \
    F(DestroyTexture) F(DestroyWindow) F(GetDisplayUsableBounds) F(GetError) \
    F(GetRendererOutputSize) F(GetWindowSize) F(InitSubSystem) F(PollEvent) F(RenderClear) \
    F(RenderCopy) F(RenderGetScale) F(RenderGetViewport) F(RenderPresent) F(RenderReadPixels) \
    F(RenderSetIntegerScale) F(RenderSetLogicalSize) F(SetHint) F(SetRenderDrawColor) \
    F(SetRenderTarget) F(SetTextureScaleMode) F(SetWindowMinimumSize) F(SetWindowSize) \
    F(StartTextInput) F(UpdateTexture) F(WaitEventTimeout)

struct SdlCalls {
#define SDLFIELD(name) decltype(&SDL_##name) name = nullptr;
    SDLCALLS(SDLFIELD)
#undef SDLFIELD
};
SdlCalls sdl;

// True once the library and every call are there; else false, the reason on stderr.
bool sdlload()
{
    static bool loaded = false;
    if (loaded) return true;
    void *lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "facet: no window: %s\n", dlerror());
        return false;
    }
    const char *missing = nullptr;
#define SDLFIND(name) \
    sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(lib, "SDL_" #name)); \
    if (!sdl.name && !missing) missing = "SDL_" #name;
    SDLCALLS(SDLFIND)
#undef SDLFIND
    if (missing) {
        std::fprintf(stderr, "facet: no window: the window library has no %s\n", missing);
        dlclose(lib);
        return false;
    }
    loaded = true;
    return true;
}

SDL_Window *window = nullptr;
SDL_Renderer *renderer = nullptr;
SDL_Texture *texture = nullptr;
std::vector<uint32_t> frame;
uint32_t shownchanges = 0;
int64_t shownat = 0;
int16_t buttons = 0;
int16_t lastx = 0, lasty = 0;
bool swallowtext = false;       // the text of the key just taken as a combination follows: drop it

constexpr int showevery = 15;   // ms between shows while the screen keeps changing

int16_t buttonbits(uint32_t state)
{
    return int16_t(((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0));
}

// Keys with no text: F-keys, cursor keys, Enter and the like, Ctrl and Alt combinations.
int16_t keycode(const SDL_Keysym &ks)
{
    bool shift = ks.mod & KMOD_SHIFT, ctrl = ks.mod & KMOD_CTRL, alt = ks.mod & KMOD_LALT;
    SDL_Scancode sc = ks.scancode;
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return keyfkey(sc - SDL_SCANCODE_F1 + 1, shift, ctrl, alt);
    switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return shift ? int16_t(kext | scantab) : 9;
    case SDL_SCANCODE_UP: return kext | scanup;
    case SDL_SCANCODE_DOWN: return kext | scandown;
    case SDL_SCANCODE_LEFT: return ctrl ? int16_t(kext | 0x73) : int16_t(kext | scanleft);
    case SDL_SCANCODE_RIGHT: return ctrl ? int16_t(kext | 0x74) : int16_t(kext | scanright);
    case SDL_SCANCODE_HOME: return ctrl ? int16_t(kext | 0x77) : int16_t(kext | scanhome);
    case SDL_SCANCODE_END: return ctrl ? int16_t(kext | 0x75) : int16_t(kext | scanend);
    case SDL_SCANCODE_PAGEUP: return kext | scanpgup;
    case SDL_SCANCODE_PAGEDOWN: return kext | scanpgdn;
    case SDL_SCANCODE_INSERT: return kext | scanins;
    case SDL_SCANCODE_DELETE: return kext | scandel;
    default: break;
    }
    SDL_Keycode sym = ks.sym;
    bool alnum = (sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9);
    if (alt && alnum) return keyalt(int(sym));
    if (ctrl && sym >= SDLK_a && sym <= SDLK_z) return int16_t(sym - SDLK_a + 1);
    return 0;
}

// The smallest window: the screen at three quarters, where its 8 x 16 text is still readable.
void minsize(int *w, int *h)
{
    *w = fb.width * 3 / 4;
    *h = fb.height * 3 / 4;
}

// A window made smaller than that (a window manager keeps to the hint; without one, the size
// is set back here).
void keepmin()
{
    int w = 0, h = 0, mw = 0, mh = 0;
    sdl.GetWindowSize(window, &w, &h);
    minsize(&mw, &mh);
    if (w < mw || h < mh) sdl.SetWindowSize(window, std::max(w, mw), std::max(h, mh));
}

// The screen fills the window with its aspect kept (the logical size letterboxes it), at any
// scale. A whole-number scale shows each pixel as a square block. Between whole numbers, the
// screen is first blown up by the next whole number with square blocks and then smoothed down
// to the window, so that only the edges of the blocks blend and the text stays crisp; below
// scale 1 it is smoothed down as it is.
SDL_Texture *blocks = nullptr;   // the screen at `blockscale` times its size, or null
int blockscale = 0;

void fitscale()
{
    int w = 0, h = 0;
    sdl.GetRendererOutputSize(renderer, &w, &h);
    sdl.RenderSetIntegerScale(renderer, SDL_FALSE);
    sdl.RenderSetLogicalSize(renderer, fb.width, fb.height);
    double s = std::min(double(w) / fb.width, double(h) / fb.height);
    int k = int(std::ceil(s));
    bool whole = s == std::floor(s) && s >= 1;
    sdl.SetTextureScaleMode(texture, whole || k > 1 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (whole || k <= 1) k = 0;
    if (k == blockscale) return;
    if (blocks) sdl.DestroyTexture(blocks);
    blocks = k ? sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, fb.width * k,
                                   fb.height * k)
               : nullptr;
    if (blocks) sdl.SetTextureScaleMode(blocks, SDL_ScaleModeLinear);
    else if (k) sdl.SetTextureScaleMode(texture, SDL_ScaleModeLinear);   // no target textures: smoothed
    blockscale = blocks ? k : 0;
}

void handle(const SDL_Event &ev)
{
    switch (ev.type) {
    case SDL_QUIT: presended(); break;
    case SDL_KEYDOWN: {
        int16_t k = keycode(ev.key.keysym);
        swallowtext = k != 0;
        inputkey(k);
        break;
    }
    case SDL_TEXTINPUT:
        if (swallowtext) {
            swallowtext = false;
            break;
        }
        for (const char *p = ev.text.text; *p; p++)
            if (*p >= 0x20 && *p < 0x7F) inputkey(int16_t(*p));
        break;
    case SDL_MOUSEMOTION:
        lastx = int16_t(ev.motion.x);
        lasty = int16_t(ev.motion.y);
        buttons = buttonbits(ev.motion.state);
        inputptr(lastx, lasty, buttons);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int16_t bit = ev.button.button == SDL_BUTTON_LEFT ? 1 : ev.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        if (!bit) break;
        buttons = int16_t(ev.type == SDL_MOUSEBUTTONDOWN ? (buttons | bit) : (buttons & ~bit));
        lastx = int16_t(ev.button.x);
        lasty = int16_t(ev.button.y);
        inputptr(lastx, lasty, buttons);
        break;
    }
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            keepmin();
            fitscale();
        }
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            shownchanges = fb.changes - 1;
        break;
    default: break;
    }
}

void render()
{
    fbcompose(frame);
    sdl.UpdateTexture(texture, nullptr, frame.data(), fb.width * int(sizeof(uint32_t)));
    if (blocks) {
        sdl.SetRenderTarget(renderer, blocks);
        sdl.RenderCopy(renderer, texture, nullptr, nullptr);
        sdl.SetRenderTarget(renderer, nullptr);
    }
    sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
    sdl.RenderClear(renderer);
    sdl.RenderCopy(renderer, blocks ? blocks : texture, nullptr, nullptr);
}

}

int winstart()
{
    static bool sdlup = false;
    if (!sdlload()) return 0;
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");      // Ctrl-C in the terminal is our break key
    sdl.SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1"); // a click that focuses the window counts
    const char *x = std::getenv("DISPLAY");
    if (x && *x) sdl.SetHint(SDL_HINT_VIDEODRIVER, "x11");  // with an X display, no probing of others
    if (!sdlup && sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "facet: %s\n", sdl.GetError());
        return 0;
    }
    sdlup = true;
    int scale = 1;
    SDL_Rect area;
    if (sdl.GetDisplayUsableBounds(0, &area) == 0)
        scale = std::max(1, std::min(area.w / fb.width, area.h / fb.height));
    window = sdl.CreateWindow("facet", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, fb.width * scale,
                              fb.height * scale, SDL_WINDOW_RESIZABLE);
    if (window) {
        int mw = 0, mh = 0;
        minsize(&mw, &mh);
        sdl.SetWindowMinimumSize(window, mw, mh);
        renderer = sdl.CreateRenderer(window, -1, 0);
    }
    if (!renderer && window) renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer) {
        texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fb.width,
                                    fb.height);
    }
    if (!texture) {
        std::fprintf(stderr, "facet: %s\n", sdl.GetError());
        winstop();
        return 0;
    }
    fitscale();
    sdl.StartTextInput();
    buttons = 0;
    shownchanges = fb.changes - 1;
    winshow();
    return 1;
}

void winstop()
{
    if (blocks) sdl.DestroyTexture(blocks);
    if (texture) sdl.DestroyTexture(texture);
    if (renderer) sdl.DestroyRenderer(renderer);
    if (window) sdl.DestroyWindow(window);
    blocks = texture = nullptr;
    blockscale = 0;
    renderer = nullptr;
    window = nullptr;
    // SDL itself stays up: quitting it unloads the X libraries, whose leftovers then cannot be told
    // apart from ours by the leak checker.
}

void winshow()
{
    if (!renderer) return;
    render();
    sdl.RenderPresent(renderer);
    shownchanges = fb.changes;
    shownat = platmillis();
}

void winpump(int waitms)
{
    if (!window) return;
    if (fb.changes != shownchanges && (waitms > 0 || platmillis() - shownat >= showevery)) winshow();
    SDL_Event ev;
    if (waitms > 0 && !sdl.PollEvent(&ev)) {
        if (!sdl.WaitEventTimeout(&ev, waitms)) return;
    } else if (waitms <= 0 && !sdl.PollEvent(&ev)) {
        return;
    }
    do handle(ev);
    while (sdl.PollEvent(&ev));
}

int wingrab(const char *path)
{
    if (!renderer) return 0;
    render();
    int w = 0, h = 0;
    sdl.GetRendererOutputSize(renderer, &w, &h);
    // Reading covers the viewport only: the picture is read and set into the window's area,
    // where the bars around it are black.
    SDL_Rect vp;
    float sx = 1, sy = 1;
    sdl.RenderGetViewport(renderer, &vp);
    sdl.RenderGetScale(renderer, &sx, &sy);
    int px = std::clamp(int(vp.x * sx + 0.5f), 0, w), py = std::clamp(int(vp.y * sy + 0.5f), 0, h);
    int pw = std::clamp(int(vp.w * sx + 0.5f), 0, w - px), ph = std::clamp(int(vp.h * sy + 0.5f), 0, h - py);
    std::vector<uint32_t> shown(std::size_t(std::max(pw, 1)) * std::size_t(std::max(ph, 1)));
    int ok = sdl.RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), pw * 4) == 0;
    sdl.RenderPresent(renderer);
    std::vector<uint32_t> pixels(std::size_t(w) * std::size_t(h), 0);
    for (int y = 0; y < ph; y++)
        for (int x = 0; x < pw; x++)
            pixels[std::size_t(y + py) * w + std::size_t(x + px)] = shown[std::size_t(y) * pw + x] & 0xFFFFFF;
    return ok && pngwrite32(path, w, h, pixels.data());
}

}

// The message-bus library that SDL starts keeps a few blocks to the end of the process; the leak
// checker of the sanitizer build is told to pass over them (this has no effect in other builds).
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
