#include "platform/backend-sdl/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cstdint>

namespace Platform::Sdl {

namespace {

// One code point from `text` at `i`, which moves past it; a broken sequence reads as U+FFFD.
uint32_t NextCodePoint(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that cannot
    // start a sequence.
    int extra = lead < 0x80           ? 0
                : (lead >> 5) == 0x6  ? 1
                : (lead >> 4) == 0xE  ? 2
                : (lead >> 3) == 0x1E ? 3
                                      : -1;
    // A bad lead byte, or a sequence cut off by the end of the text, uses up one byte, so the
    // caller's loop still moves on.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead's payload bits: 5, 4 or 3 of them for 1, 2 or 3 extra bytes. C3 A9 gives 3,
    // then 3 * 64 + 0x29 = 0xE9.
    uint32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<size_t>(k));
        // Stops on the byte that does not continue the sequence and leaves it unread, so after C3
        // 41 the 41 is still read as "A".
        if ((next >> 6) != 0x2) {
            i += static_cast<size_t>(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3Fu);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// Gives one part more than there are separators, empty ones included: "a\n\nb" yields "a", "" and
// "b", which keeps blank lines.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts{std::string()};
    for (char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

} // namespace

namespace {
// Han, kana and the full-width forms: a line may break between two of them.
bool BreaksAround(uint32_t cp) {
    return (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF01 && cp <= 0xFF60);
}
// Closing punctuation and the long vowel mark stay with what they follow.
bool StaysWithPrevious(uint32_t cp) {
    switch (cp) {
    case 0x3001: case 0x3002: case 0xFF01: case 0xFF1F: case 0xFF0C: case 0xFF0E: case 0x300D: case 0x300F:
    case 0xFF09: case 0x30FC: case 0x30FB: case '!': case '?': case '.': case ',': case 0x3063: case 0x30C3:
        return true;
    default:
        return false;
    }
}

struct Piece {
    std::string text;
    bool spaced; // a space stands before it (when it does not start a line)
};

// A paragraph in the pieces a line may break between.
std::vector<Piece> PiecesOf(const std::string& paragraph) {
    std::vector<Piece> pieces;
    for (const std::string& word : SplitAt(paragraph, ' ')) {
        if (word.empty()) {
            continue;
        }
        bool spaced = true;
        bool lastBreaks = false;
        for (size_t i = 0; i < word.size();) {
            const size_t from = i;
            const uint32_t cp = NextCodePoint(word, i);
            const bool breaks = BreaksAround(cp);
            const bool startsPiece = from == 0 || ((breaks || lastBreaks) && !StaysWithPrevious(cp));
            if (startsPiece) {
                pieces.push_back({{}, spaced});
                spaced = false;
            }
            pieces.back().text.append(word, from, i - from);
            lastBreaks = breaks;
        }
    }
    return pieces;
}
} // namespace

std::vector<std::string> BreakLines(const std::string& text, int maxWidth,
                                    const std::function<int(const std::string&)>& width) {
    std::vector<std::string> lines;
    for (const std::string& paragraph : SplitAt(text, '\n')) {
        if (maxWidth <= 0) {
            lines.push_back(paragraph);
            continue;
        }
        std::string line;
        for (const Piece& piece : PiecesOf(paragraph)) {
            const std::string longer = line.empty() ? piece.text : line + (piece.spaced ? " " : "") + piece.text;
            if (!line.empty() && width(longer) > maxWidth) {
                lines.push_back(line);
                line = piece.text;
            } else {
                line = longer;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::filesystem::path> DefaultFontFiles() {
    const std::filesystem::path fonts = "/usr/share/fonts/truetype";
    return {fonts / "comfortaa" / "Comfortaa-Bold.ttf", fonts / "dejavu" / "DejaVuSans-Bold.ttf"};
}

std::vector<std::filesystem::path> FontFilesFor(const std::filesystem::path& languageFont) {
    std::vector<std::filesystem::path> files = DefaultFontFiles();
    if (!languageFont.empty()) {
        files.insert(files.begin() + 1, languageFont);
    }
    return files;
}

TextRasterizer::TextRasterizer(SDL_Renderer& renderer, CaptionFaces faces, int keepFrames)
    : _renderer(renderer), _keepFrames(keepFrames), _faces(std::move(faces)) {
    if (TTF_Init() != 0) {
        _problem = std::string("the font library did not start: ") + TTF_GetError();
        return;
    }
    _started = true;
    Open();
}

void TextRasterizer::Open() {
    _problem.clear();
    for (const auto& file : _faces.files) {
        // Opened once here so a missing font is reported at start, not on the first caption.
        if (TTF_Font* probe = TTF_OpenFont(file.string().c_str(), 16)) {
            TTF_CloseFont(probe);
            _files.push_back(file);
        } else {
            _problem += (_problem.empty() ? "" : "; ") + std::string("cannot open the font ") +
                        file.string() + ": " + TTF_GetError();
        }
    }
}

void TextRasterizer::Release() {
    for (auto& [key, entry] : _entries) {
        SDL_DestroyTexture(entry.rendered.texture);
        SDL_FreeSurface(entry.rendered.texels);
    }
    _entries.clear();
    for (auto& [key, font] : _fonts) {
        TTF_CloseFont(font);
    }
    _fonts.clear();
    _fits.clear();
    _files.clear();
}

void TextRasterizer::UseFaces(CaptionFaces faces) {
    if (faces == _faces || !_started) {
        return;
    }
    Release();
    _faces = std::move(faces);
    Open();
}

TextRasterizer::~TextRasterizer() {
    Release();
    if (_started) {
        TTF_Quit();
    }
}

// Opens each pair of file index and size at most once. A failed open stays in the map as null and
// is not tried again; open fonts are kept until the destructor, as EndFrame leaves them alone.
TTF_Font* TextRasterizer::Font(size_t index, int pixelSize) {
    auto [it, added] = _fonts.try_emplace({index, pixelSize}, nullptr);
    if (added) {
        it->second = TTF_OpenFont(_files[index].string().c_str(), pixelSize);
    }
    return it->second;
}

TextRasterizer::Rendered TextRasterizer::Get(const std::string& text, int pixelSize, int wrapWidth,
                                             TextAlignment alignment) {
    if (text.empty() || pixelSize <= 0 || _files.empty()) {
        return {};
    }
    // Negative wrap widths are stored as 0, since BreakLines treats them alike and they would
    // otherwise make duplicate entries.
    const Key key{text, pixelSize, std::max(wrapWidth, 0), static_cast<int>(alignment)};
    auto it = _entries.find(key);
    if (it == _entries.end()) {
        it = _entries.emplace(key, Entry{Render(text, pixelSize, wrapWidth, alignment), 0}).first;
    }
    // Hits and new entries are both stamped here; the 0 given to a new entry is replaced before
    // EndFrame can see it.
    it->second.lastUsed = _frame;
    return it->second.rendered;
}

void TextRasterizer::EndFrame() {
    ++_frame;
    for (auto it = _entries.begin(); it != _entries.end();) {
        // With _keepFrames at 120, a caption last asked for in frame 10 stays through frame 130
        // and goes when the counter reaches 131.
        if (_frame - it->second.lastUsed > static_cast<uint64_t>(_keepFrames)) {
            SDL_DestroyTexture(it->second.rendered.texture);
            SDL_FreeSurface(it->second.rendered.texels);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {
struct Run {
    TTF_Font* font;
    std::string text;
    bool rightToLeft = false;
};

// Latin letters, digits and the signs of numbers ("+50", "v1.2.0", "3,5 %") keep their own order
// inside a right-to-left line; a sentence's "!" and spaces go with the Arabic.
bool LeftToRightInside(uint32_t cp) {
    return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || cp == '+' ||
           cp == '-' || cp == '.' || cp == ',' || cp == '%' || cp == '/';
}

// A caption's glyphs in runs of the font that draws them and of one direction, and the width of a
// line so drawn. HarfBuzz shapes each run (joins Arabic, forms Devanagari's conjuncts); it orders the
// glyphs inside a run, and `visual` orders the runs.
struct Shaper {
    const std::vector<TTF_Font*>& fonts;
    const CaptionFaces& faces;

    // Consecutive glyphs from the same font share a run; a glyph no font has is drawn by the first.
    std::vector<Run> runsOf(const std::string& line) const {
        std::vector<Run> runs;
        for (size_t i = 0; i < line.size();) {
            const size_t from = i;
            const uint32_t cp = NextCodePoint(line, i);
            TTF_Font* font = fonts.front();
            for (TTF_Font* candidate : fonts) {
                if (TTF_GlyphIsProvided32(candidate, cp) != 0) {
                    font = candidate;
                    break;
                }
            }
            const bool rtl = faces.rightToLeft && !LeftToRightInside(cp);
            if (runs.empty() || runs.back().font != font || runs.back().rightToLeft != rtl) {
                runs.push_back({font, {}, rtl});
            }
            runs.back().text.append(line, from, i - from);
        }
        return runs;
    }
    // The runs left to right as drawn: right to left, the line's runs go from the right, a stretch of
    // left-to-right runs keeping its order.
    std::vector<Run> visual(std::vector<Run> runs) const {
        if (!faces.rightToLeft) {
            return runs;
        }
        std::reverse(runs.begin(), runs.end());
        for (size_t i = 0; i < runs.size();) {
            size_t end = i;
            while (end < runs.size() && !runs[end].rightToLeft) {
                ++end;
            }
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(end));
            i = end == i ? i + 1 : end;
        }
        return runs;
    }
    // Sets the run's direction and script on its font, which it is measured and drawn with next, and
    // gives the text to hand it. An SDL_ttf without HarfBuzz refuses both: a right-to-left run then
    // gets its letters in reverse, so it at least reads in order, unjoined.
    std::string prepare(const Run& run) const {
        const bool shaped =
            TTF_SetFontDirection(run.font, run.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR) == 0;
        TTF_SetFontScriptName(run.font, faces.rightToLeft && !run.rightToLeft ? "Latn" : faces.script.c_str());
        if (shaped || !run.rightToLeft) {
            return run.text;
        }
        std::vector<std::string> letters;
        for (size_t i = 0; i < run.text.size();) {
            const size_t from = i;
            NextCodePoint(run.text, i);
            letters.push_back(run.text.substr(from, i - from));
        }
        std::string reversed;
        for (auto it = letters.rbegin(); it != letters.rend(); ++it) {
            reversed += *it;
        }
        return reversed;
    }
    // The line's height and its baseline: the tallest of the faces the text uses, so a Devanagari
    // matra or an Arabic mark stays inside, and digits alone keep the first face's lines.
    struct Metrics {
        int lineSkip = 0;
        int ascent = 0;
    };
    Metrics metricsOf(const std::vector<std::string>& lines) const {
        Metrics m{TTF_FontLineSkip(fonts.front()), TTF_FontAscent(fonts.front())};
        bool any = false;
        for (const std::string& line : lines) {
            for (const Run& run : runsOf(line)) {
                const Metrics used{TTF_FontLineSkip(run.font), TTF_FontAscent(run.font)};
                m = any ? Metrics{std::max(m.lineSkip, used.lineSkip), std::max(m.ascent, used.ascent)} : used;
                any = true;
            }
        }
        return m;
    }
    int widthOf(const std::string& line) const {
        int total = 0;
        for (const Run& run : runsOf(line)) {
            int w = 0;
            int h = 0;
            TTF_SizeUTF8(run.font, prepare(run).c_str(), &w, &h);
            total += w;
        }
        return total;
    }
};
} // namespace

std::vector<TTF_Font*> TextRasterizer::Fonts(int pixelSize) {
    std::vector<TTF_Font*> fonts;
    for (size_t i = 0; i < _files.size(); ++i) {
        if (TTF_Font* font = Font(i, pixelSize)) {
            fonts.push_back(font);
        }
    }
    return fonts;
}

TextRasterizer::Extent TextRasterizer::Measure(const std::string& text, int pixelSize, int wrapWidth) {
    if (text.empty() || pixelSize <= 0 || _files.empty()) {
        return {};
    }
    const std::vector<TTF_Font*> fonts = Fonts(pixelSize);
    if (fonts.empty()) {
        return {};
    }
    const Shaper shaper{fonts, _faces};
    const std::vector<std::string> lines =
        BreakLines(text, wrapWidth, [&](const std::string& line) { return shaper.widthOf(line); });
    Extent e;
    for (const std::string& line : lines) {
        e.width = std::max(e.width, shaper.widthOf(line));
    }
    e.width = std::clamp(e.width, 1, MaxSide);
    e.height = static_cast<int>(
        std::clamp<int64_t>(int64_t{shaper.metricsOf(lines).lineSkip} * static_cast<int64_t>(lines.size()), 1, MaxSide));
    return e;
}

int TextRasterizer::FitSize(const std::string& text, int maxPixels, int minPixels, int width, int height) {
    minPixels = std::max(1, std::min(minPixels, maxPixels));
    const auto key = std::make_tuple(text, maxPixels, minPixels, width, height);
    if (const auto it = _fits.find(key); it != _fits.end()) {
        return it->second;
    }
    const auto fits = [&](int size) {
        const Extent e = Measure(text, size, 0);
        return e.width <= width && e.height <= height;
    };
    // Wider with every size, so the largest that fits is found by halving.
    int lo = minPixels;
    int hi = maxPixels;
    if (fits(hi)) {
        lo = hi;
    }
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fits(mid)) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    if (_fits.size() > 256) {
        _fits.clear(); // a counter that counts up leaves a size per value behind
    }
    _fits.emplace(key, lo);
    return lo;
}

TextRasterizer::Rendered TextRasterizer::Render(const std::string& text, int pixelSize, int wrapWidth,
                                                TextAlignment alignment) {
    const std::vector<TTF_Font*> fonts = Fonts(pixelSize);
    if (fonts.empty()) {
        return {};
    }
    const Shaper shaper{fonts, _faces};
    const auto runsOf = [&](const std::string& line) { return shaper.visual(shaper.runsOf(line)); };
    const auto widthOf = [&](const std::string& line) { return shaper.widthOf(line); };

    const std::vector<std::string> lines = BreakLines(text, wrapWidth, widthOf);
    const Shaper::Metrics metrics = shaper.metricsOf(lines);
    const int lineHeight = metrics.lineSkip;
    const int ascent = metrics.ascent;
    std::vector<int> widths;
    int width = 1;
    for (const std::string& line : lines) {
        widths.push_back(widthOf(line));
        width = std::max(width, widths.back());
    }
    width = std::min(width, MaxSide);
    const int height = static_cast<int>(
        std::clamp<int64_t>(int64_t{lineHeight} * static_cast<int64_t>(lines.size()), 1, MaxSide));

    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (canvas == nullptr) {
        return {};
    }
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
    const SDL_Color white{255, 255, 255, 255};
    for (size_t l = 0; l < lines.size(); ++l) {
        int x = alignment == TextAlignment::Left    ? 0
                : alignment == TextAlignment::Right ? width - widths[l]
                                                    : (width - widths[l]) / 2;
        for (const Run& run : runsOf(lines[l])) {
            // SDL_ttf sizes a run's surface from the font's metrics too: one beyond the cap is left out.
            int runWidth = 0;
            int runHeight = 0;
            const std::string drawn = shaper.prepare(run);
            if (TTF_SizeUTF8(run.font, drawn.c_str(), &runWidth, &runHeight) != 0 || runWidth > MaxSide ||
                runHeight > MaxSide) {
                x += std::clamp(runWidth, 0, MaxSide);
                continue;
            }
            SDL_Surface* piece = TTF_RenderUTF8_Blended(run.font, drawn.c_str(), white);
            if (piece == nullptr) {
                continue;
            }
            // Runs never overlap, so their pixels are copied as they are; fonts share a baseline.
            SDL_SetSurfaceBlendMode(piece, SDL_BLENDMODE_NONE);
            SDL_Rect at{x, static_cast<int>(l) * lineHeight + ascent - TTF_FontAscent(run.font), piece->w,
                        piece->h};
            SDL_BlitSurface(piece, nullptr, canvas, &at);
            x += piece->w;
            SDL_FreeSurface(piece);
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(&_renderer, canvas);
    SDL_Surface* texels =
        texture != nullptr && _keepTexels ? SDL_ConvertSurfaceFormat(canvas, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_FreeSurface(canvas);
    if (texture == nullptr) {
        return {};
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return {texture, width, height, texels};
}

} // namespace Platform::Sdl
