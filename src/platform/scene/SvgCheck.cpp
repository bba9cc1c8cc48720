/*
 * Checks whether an SVG text can be drawn by the game's rasteriser as a standard XML reader would
 * see it, and works out the picture's size. Expat parses the text once, and its callbacks collect
 * elements, gradients and written-out tags. The tags are then compared with the way nanosvg would
 * split the same text, because the later checks only mean something if both readers see the same
 * elements. The root's size comes next, since it sets the limit that other numbers are held to,
 * and the elements follow in document order. The first problem found ends the check and is
 * returned as text with its line; an empty string means the picture is accepted.
 */
#include "platform/scene/SvgCheck.h"

#include <expat.h>
#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Platform {

namespace {

// Compared with the number of elements already open, so the root and 63 levels below it pass, and
// an element that would be the 65th open at once is refused.
constexpr int MaxDepth = 64;

// A start or end tag as a reader sees it, written out for comparing: "<name a=v ...>" or "</name>".
struct Tag {
    std::string text;
    // The line of the tag's '<', counted from 1 by both readers. It serves the messages only and
    // takes no part in the comparison.
    unsigned long line = 0;
};

// Attribute values with each run of white space as one space: expat normalises them, nanosvg not.
std::string Collapse(std::string_view v) {
    // A space is written only before a later visible character and only once something has been
    // written, so white space at either end vanishes: " a \n b " becomes "a b". Both tag lists
    // must pass their values through here, or equal values would compare as different.
    std::string out;
    bool space = false;
    for (char c : v) {
        const bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
        if (white) {
            space = true;
            continue;
        }
        if (space && !out.empty()) {
            out += ' ';
        }
        space = false;
        out += c;
    }
    return out;
}

// The tags as the rasteriser's own reader (nanosvg's, in SDL_image) splits the text: any '<' outside
// a tag opens one and the next '>' closes it, in a comment or a quoted value too; "<!...>" and "<?...>"
// are skipped; at most 126 attributes are kept.
std::vector<Tag> RasteriserTags(std::string_view text) {
    // Counted in strings, two for each attribute (its name and its value), and tested before an
    // attribute is begun.
    constexpr size_t MaxAttributeStrings = 256 - 3;
    const auto white = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    std::vector<Tag> tags;
    // The text ends at its first zero byte, as a C string does. Without one, find gives npos and
    // the minimum is the whole size.
    const size_t end = std::min(text.size(), text.find('\0'));
    bool inTag = false;
    size_t mark = 0;
    unsigned long line = 1;
    unsigned long tagLine = 1;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
        }
        // In "<!-- a <b> c -->" the tag opened by the comment's '<' closes at the '>' of "<b>" and
        // is skipped as "!...", and the last '>' stands outside a tag and is ignored. In "<!--
        // <a><b> -->" the skipped part ends after "<a", so "<b>" comes out as a real tag.
        if (text[i] == '<' && !inTag) {
            inTag = true;
            mark = i + 1;
            tagLine = line;
        } else if (text[i] == '>' && inTag) {
            inTag = false;
            const std::string_view t = text.substr(mark, i - mark);
            size_t k = 0;
            while (k < t.size() && white(t[k])) {
                ++k;
            }
            bool closing = false;
            if (k < t.size() && t[k] == '/') {
                closing = true;
                ++k;
            }
            if (k >= t.size() || t[k] == '?' || t[k] == '!') {
                continue;
            }
            const size_t nameStart = k;
            // Nothing but white space ends the name, so "<g/>" gives an element named "g/" and no
            // closing tag, while "<g />" gives "g" and, from the slash met later, a closing tag
            // too. CompareWithTheRasteriser has a case for the first form.
            while (k < t.size() && !white(t[k])) {
                ++k;
            }
            const std::string name(t.substr(nameStart, k - nameStart));
            if (k < t.size()) {
                ++k;
            }
            std::string tag = "<" + name;
            size_t strings = 0;
            bool selfClosing = false;
            while (!closing && k < t.size() && strings < MaxAttributeStrings) {
                while (k < t.size() && white(t[k])) {
                    ++k;
                }
                if (k >= t.size()) {
                    break;
                }
                if (t[k] == '/') {
                    selfClosing = true;
                    break;
                }
                const size_t a = k;
                while (k < t.size() && !white(t[k]) && t[k] != '=') {
                    ++k;
                }
                const std::string_view attribute = t.substr(a, k - a);
                if (k < t.size()) {
                    ++k;
                }
                // Whatever stands before the next quote of either kind is passed over. An
                // attribute with no quote after it ends the list and is not kept.
                while (k < t.size() && t[k] != '"' && t[k] != '\'') {
                    ++k;
                }
                if (k >= t.size()) {
                    break;
                }
                const char quote = t[k++];
                const size_t v = k;
                while (k < t.size() && t[k] != quote) {
                    ++k;
                }
                tag += " " + std::string(attribute) + "=" + Collapse(t.substr(v, k - v));
                strings += 2;
                if (k < t.size()) {
                    ++k;
                }
            }
            if (closing) {
                tags.push_back({"</" + name + ">", tagLine});
            } else {
                tags.push_back({tag + ">", tagLine});
                // Expat reports both a start and an end for an empty element, so the self-closing
                // tag has to yield two entries here as well for the lists to stay in step.
                if (selfClosing) {
                    tags.push_back({"</" + name + ">", tagLine});
                }
            }
        }
    }
    return tags;
}

struct Element {
    std::string name; // without a namespace prefix
    unsigned long line = 0;
    // Keyed by local name. Each declaration of a style attribute is stored too, under "style " and
    // its property, such as "style stroke-width"; an XML name holds no space, so such a key cannot
    // clash with a real attribute.
    std::map<std::string, std::string> attributes;
    int stops = 0;          // for a gradient: its own <stop> children
    std::string inherits;   // for a gradient: the id its href names, without the '#'
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The result is a view into the same characters, so it must not outlive the string behind it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Makes "xlink:href" and "href" the same key, so the gradient code needs to look for one spelling
// only.
std::string_view LocalName(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// One number as SVG writes it ([+-] digits [. digits] [e [+-] digits]) at the start of `s`, after
// spaces and commas; advances `s` past it. Nothing when no number starts there.
std::optional<double> NextNumber(std::string_view& s) {
    // `s` moves only when a number was read. On failure even the leading spaces and commas stay,
    // which is why callers strip those themselves before judging what is left. Numbers need no
    // separator between them: "10-5" reads as 10 and then -5, and ".5.5" as 0.5 twice.
    size_t i = 0;
    while (i < s.size() && (IsSpace(s[i]) || s[i] == ',')) {
        ++i;
    }
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    // An 'e' belongs to the number only when digits follow it, so "2e3" reads as 2000 while "2em"
    // reads as 2 and leaves "em" to be taken as the unit.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            ++j;
        }
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
                ++j;
            }
            i = j;
        }
    }
    // strtod needs a terminated string, which a view is not. A number too large for a double comes
    // back as infinity, which the callers' range checks refuse.
    const std::string token(s.substr(start, i - start));
    s.remove_prefix(i);
    return std::strtod(token.c_str(), nullptr);
}

// An SVG length in CSS pixels; nothing for relative units (%, em), which need a context we lack.
std::optional<double> AbsoluteLength(std::string_view text) {
    const auto value = NextNumber(text);
    if (!value) {
        return std::nullopt;
    }
    static const std::map<std::string, double> PixelsPer{
        {"", 1.0}, {"px", 1.0}, {"pt", 96.0 / 72.0}, {"pc", 16.0}, {"in", 96.0}, {"cm", 96.0 / 2.54}, {"mm", 96.0 / 25.4}};
    // NextNumber has moved `text` past the number, so what remains is the unit in either case:
    // "72pt" gives 72 * 96 / 72 = 96 pixels, and a bare "72" finds the empty unit and stays 72.
    const auto it = PixelsPer.find(Lower(Trim(text)));
    if (it == PixelsPer.end()) {
        return std::nullopt;
    }
    return *value * it->second;
}

// Carries the state of one check from the parser's callbacks to the verdict. It serves a single
// Run, because nothing gathered is cleared afterwards.
class Checker {
public:
    std::string Run(std::string_view text, float& width, float& height);

private:
    static void XMLCALL Start(void* self, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL End(void* self, const XML_Char* name);
    void Fail(std::string problem);

    std::string Place(const Element& e) const { return fmt::format("line {}: ", e.line); }
    std::string CheckElement(const Element& e) const;
    std::string CheckNumbers(const Element& e, const std::string& attribute, size_t atLeast, size_t multipleOf) const;
    std::string CheckLength(const Element& e, const std::string& attribute, bool nonNegative) const;
    std::string CheckPath(const Element& e) const;
    std::string CheckTransform(const Element& e, const std::string& attribute) const;
    std::string CheckReferences(const Element& e) const;
    std::string CheckSize(const Element& root, float& width, float& height);
    std::string CompareWithTheRasteriser(std::string_view text) const;
    int StopsOf(const Element& gradient) const;

    // Within what the rasteriser turns into whole 1/256 pixels without leaving an int: numbers up to 16
    // times the picture's own extent (in its user units), drawn at up to 4,096 pixels a side.
    bool InRange(double v) const { return std::isfinite(v) && std::fabs(v) <= _limit; }
    std::string CheckOtherNumbers(const Element& e) const;

    // Set only while Run is parsing. The callbacks and Fail use it, so none of them may be called
    // outside that time.
    XML_Parser _parser = nullptr;
    // Zero until CheckSize sets it, and until then InRange accepts nothing but zero. No other
    // number check may therefore run before CheckSize.
    double _limit = 0;
    std::string _problem;
    // In document order, the root first. The vector moves its elements as it grows, so the open
    // list, the gradients and the last gradient hold indices rather than pointers.
    std::vector<Element> _elements;
    std::vector<size_t> _open; // indices into _elements
    std::map<std::string, size_t> _gradients; // by id
    std::vector<Tag> _tags;
    // SIZE_MAX means no gradient has been met yet. Comparing it with the element count then fails,
    // so a stop before the first gradient is counted nowhere.
    size_t _lastGradient = SIZE_MAX;
};

// Keeps the first problem. Stopping the parser for good makes XML_Parse report an error, which
// ends Run's loop, and Run leaves the parser's own error out when a problem is already set.
void Checker::Fail(std::string problem) {
    if (_problem.empty()) {
        _problem = std::move(problem);
    }
    XML_StopParser(_parser, XML_FALSE);
}

void XMLCALL Checker::Start(void* self, const XML_Char* name, const XML_Char** attributes) {
    auto& c = *static_cast<Checker*>(self);
    Element e;
    e.name = std::string(LocalName(name));
    e.line = XML_GetCurrentLineNumber(c._parser);
    // The tag keeps the prefixes and the order of attributes as written, because the rasteriser's
    // reader does so too. Only the Element drops the prefixes.
    std::string tag = std::string("<") + name;
    for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
        e.attributes[std::string(LocalName(a[0]))] = a[1];
        tag += std::string(" ") + a[0] + "=" + Collapse(a[1]);
    }
    c._tags.push_back({tag + ">", e.line});
    // The rasteriser takes a style's declarations as attributes of their own.
    if (auto it = e.attributes.find("style"); it != e.attributes.end()) {
        // Splits "fill:red; stroke-width:2" into "style fill" = "red" and "style stroke-width" =
        // "2". The view stays valid while keys are added, because a std::map does not move its
        // existing entries.
        std::string_view rest = it->second;
        while (!rest.empty()) {
            const size_t semicolon = std::min(rest.find(';'), rest.size());
            const std::string_view declaration = rest.substr(0, semicolon);
            // The last declaration may have no semicolon. The position is then the length of the
            // rest, and the minimum keeps the removal from going one past the end.
            rest.remove_prefix(std::min(semicolon + 1, rest.size()));
            const size_t colon = declaration.find(':');
            if (colon != std::string_view::npos) {
                e.attributes["style " + std::string(Trim(declaration.substr(0, colon)))] =
                    std::string(Trim(declaration.substr(colon + 1)));
            }
        }
    }
    if (c._open.size() >= static_cast<size_t>(MaxDepth)) {
        c.Fail(fmt::format("line {}: elements nested deeper than {}", e.line, MaxDepth));
        return;
    }
    // The rasteriser takes the size of the last <svg> it meets; the art has one, the root.
    if (e.name == "svg" && !c._elements.empty()) {
        // The root itself passes this test because the element list is still empty when it
        // arrives.
        c.Fail(fmt::format("line {}: an <svg> inside the picture", e.line));
        return;
    }
    // The rasteriser gives a stop to the gradient made last, wherever the stop stands.
    if (e.name == "stop" && c._lastGradient < c._elements.size()) {
        ++c._elements[c._lastGradient].stops;
    }
    if (e.name == "linearGradient" || e.name == "radialGradient") {
        if (auto it = e.attributes.find("href"); it != e.attributes.end()) {
            const std::string_view ref = Trim(it->second);
            e.inherits = std::string(ref.substr(!ref.empty() && ref.front() == '#' ? 1 : 0));
        }
        if (auto it = e.attributes.find("id"); it != e.attributes.end()) {
            // With a repeated id emplace keeps the first gradient, so references and inherited
            // stops are looked up there. The index is the place this element takes when it is
            // pushed below, so no other element may be added in between.
            c._gradients.emplace(it->second, c._elements.size());
        }
        c._lastGradient = c._elements.size();
    }
    c._open.push_back(c._elements.size());
    c._elements.push_back(std::move(e));
}

void XMLCALL Checker::End(void* self, const XML_Char* name) {
    auto& c = *static_cast<Checker*>(self);
    c._tags.push_back({std::string("</") + name + ">", XML_GetCurrentLineNumber(c._parser)});
    // An element refused in Start was never pushed, yet expat may still report its end after the
    // parser was stopped. Starts and ends then need not balance, which does no harm as the problem
    // is already recorded.
    if (!c._open.empty()) {
        c._open.pop_back();
    }
}

// Returns the first problem, or an empty string. An element can still be refused after CheckSize
// has written the size, so `width` and `height` count only when the result is empty.
std::string Checker::Run(std::string_view text, float& width, float& height) {
    // UTF-8 whatever the file declares: the rasteriser reads the bytes as they are.
    _parser = XML_ParserCreate("UTF-8");
    if (_parser == nullptr) {
        return "out of memory for the XML parser";
    }
    XML_SetUserData(_parser, this);
    XML_SetElementHandler(_parser, &Start, &End);
    bool parsed = true;
    // Fed in pieces: expat takes an int length.
    constexpr size_t Piece = size_t{1} << 24;
    // A text of 20 MiB goes in as 16 and then 4, the last piece marked final. An empty text still
    // makes one call, with length 0 and the final mark, so that expat reports the missing root.
    for (size_t at = 0; parsed; at += Piece) {
        const size_t n = at < text.size() ? std::min(Piece, text.size() - at) : 0;
        const bool last = at + n >= text.size();
        parsed = XML_Parse(_parser, text.data() + at, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) ==
                 XML_STATUS_OK;
        if (last) {
            break;
        }
    }
    if (!parsed && _problem.empty()) {
        const XML_Error code = XML_GetErrorCode(_parser);
        // These are the errors expat gives when the input stops too early: before a root, or
        // inside a tag, a character or a CDATA section.
        const bool cut = code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
                         code == XML_ERROR_PARTIAL_CHAR || code == XML_ERROR_UNCLOSED_CDATA_SECTION;
        _problem = fmt::format("line {}: {} ({})", XML_GetCurrentLineNumber(_parser),
                               cut ? "the file ends before its elements close (cut short?)" : "not well-formed XML",
                               XML_ErrorString(code));
    }
    // Freed only after the error's code and line were read from it. The checks below work on the
    // collected elements and tags alone.
    XML_ParserFree(_parser);
    _parser = nullptr;
    if (!_problem.empty()) {
        return _problem;
    }
    if (_elements.empty()) {
        return "not an SVG file: no root element";
    }
    if (_elements.front().name != "svg") {
        return Place(_elements.front()) + "not an SVG file: the root element is <" + _elements.front().name +
               ">, not <svg>";
    }
    if (std::string problem = CompareWithTheRasteriser(text); !problem.empty()) {
        return problem;
    }
    if (std::string problem = CheckSize(_elements.front(), width, height); !problem.empty()) {
        return problem;
    }
    for (const Element& e : _elements) {
        if (std::string problem = CheckElement(e); !problem.empty()) {
            return problem;
        }
    }
    return {};
}

std::string Checker::CompareWithTheRasteriser(std::string_view text) const {
    // Walks both lists in step, `k` through expat's tags and `j` through the rasteriser's, and
    // stops at the first place where they part.
    const std::vector<Tag> seen = RasteriserTags(text);
    size_t j = 0;
    for (size_t k = 0; k < _tags.size(); ++k, ++j) {
        const std::string& ours = _tags[k].text;
        if (j < seen.size() && seen[j].text == ours) {
            continue;
        }
        // "<g/>": to nanosvg an element named "g/", which it leaves out; harmless but for a stop.
        if (j < seen.size() && k + 1 < _tags.size() && ours.back() == '>' && seen[j].text == ours.substr(0, ours.size() - 1) + "/>" &&
            _tags[k + 1].text == "</" + ours.substr(1)) {
            // Start has counted this stop for its gradient, but the rasteriser would not, so the
            // count used by StopsOf would be too high. Other elements of this form are simply
            // passed.
            if (LocalName(ours.substr(1, ours.size() - 2)) == "stop") {
                return fmt::format("line {}: a <stop/> without attributes is left out by the rasteriser", _tags[k].line);
            }
            // One tag of the rasteriser's stands for two of ours: "<g/>" against "<g>" and "</g>".
            // The extra step skips our closing tag, and the loop then advances both lists.
            ++k;
            continue;
        }
        return fmt::format("line {}: the rasteriser reads this tag otherwise (a '<' or '>' in a comment or value, "
                           "a character reference or more than 126 attributes?)",
                           j < seen.size() ? std::min(_tags[k].line, seen[j].line) : _tags[k].line);
    }
    if (j < seen.size()) {
        return fmt::format("line {}: the rasteriser reads a tag here, after the root element (in a comment?)",
                           seen[j].line);
    }
    return {};
}

int Checker::StopsOf(const Element& gradient) const {
    // A gradient without stops of its own takes those of the one its href names.
    const Element* g = &gradient;
    // The bound on hops ends a ring of gradients that name each other, such as a to b to a. The
    // ring, like an href to an unknown id, leaves a gradient with no stops, and CheckElement
    // refuses it.
    for (int hops = 0; g->stops == 0 && !g->inherits.empty() && hops < 16; ++hops) {
        const auto it = _gradients.find(g->inherits);
        if (it == _gradients.end()) {
            break;
        }
        g = &_elements[it->second];
    }
    return g->stops;
}

// With `atLeast` 0 the attribute may be absent, and `multipleOf` 1 asks for no grouping. For
// points, called with 4 and 2, "0,0 10,0 10" holds five numbers and is refused.
std::string Checker::CheckNumbers(const Element& e, const std::string& attribute, size_t atLeast,
                                  size_t multipleOf) const {
    const auto it = e.attributes.find(attribute);
    if (it == e.attributes.end()) {
        return atLeast == 0 ? std::string{} : Place(e) + "<" + e.name + "> has no " + attribute;
    }
    std::string_view rest = it->second;
    size_t count = 0;
    while (auto n = NextNumber(rest)) {
        if (!InRange(*n)) {
            return Place(e) + "<" + e.name + "> " + attribute + " holds a number out of range";
        }
        ++count;
    }
    // The loop above stops at the first thing that is no number. Only spaces and commas may be
    // left; other text means the list was not read to its end.
    rest = Trim(rest);
    while (!rest.empty() && rest.front() == ',') {
        rest = Trim(rest.substr(1));
    }
    if (!rest.empty() || count < atLeast || (multipleOf > 1 && count % multipleOf != 0)) {
        return Place(e) + "<" + e.name + "> " + attribute + " does not read as " +
               (multipleOf == 2 ? "pairs of numbers" : "numbers") + ": \"" + it->second.substr(0, 60) + "\"";
    }
    return {};
}

// A missing attribute passes, as requiring one is CheckElement's work. Relative units are accepted
// here, unlike in AbsoluteLength, because only the number as written is held to the range and no
// pixels are worked out.
std::string Checker::CheckLength(const Element& e, const std::string& attribute, bool nonNegative) const {
    const auto it = e.attributes.find(attribute);
    if (it == e.attributes.end()) {
        return {};
    }
    std::string_view rest = it->second;
    const auto n = NextNumber(rest);
    static const std::set<std::string> Units{"", "px", "pt", "pc", "in", "cm", "mm", "%", "em", "ex"};
    if (!n || Units.count(Lower(Trim(rest))) == 0) {
        return Place(e) + "<" + e.name + "> " + attribute + " is not a length: \"" + it->second.substr(0, 60) + "\"";
    }
    if (!InRange(*n)) {
        return Place(e) + "<" + e.name + "> " + attribute + " is out of range";
    }
    if (nonNegative && *n < 0) {
        return Place(e) + "<" + e.name + "> " + attribute + " is negative";
    }
    return {};
}

std::string Checker::CheckOtherNumbers(const Element& e) const {
    // Dashes, opacities and the like: any number in them, where it stands. The root's size is its own.
    for (const auto& [attribute, value] : e.attributes) {
        // rfind from position 0 tests for a prefix. The root's plain attributes are left to
        // CheckSize, while its style declarations are still checked here.
        if (e.name == "svg" && attribute.rfind("style ", 0) != 0) {
            continue;
        }
        std::string_view name = attribute;
        if (name.rfind("style ", 0) == 0) {
            name.remove_prefix(6);
        }
        if (name != "stroke-dasharray" && name != "stroke-dashoffset" && name != "stroke-miterlimit" &&
            name != "opacity" && name != "fill-opacity" && name != "stroke-opacity" && name != "stop-opacity" &&
            name != "font-size" && name != "r" && name != "rx" && name != "ry" && name != "width" &&
            name != "height" && name != "x" && name != "y") {
            continue;
        }
        // Tries to read a number at each position, so other text between numbers does not hide the
        // later ones. This looks at the range only and not at whether the value is well written.
        for (size_t at = 0; at < value.size(); ++at) {
            std::string_view rest = std::string_view(value).substr(at);
            const size_t before = rest.size();
            if (const auto n = NextNumber(rest)) {
                if (!InRange(*n)) {
                    return Place(e) + "<" + e.name + "> " + attribute + " holds a number out of range";
                }
                // Jumps over the characters just read, less one because the loop adds it back. In
                // "12 x8", reading 12 takes two characters, so `at` goes from 0 to 1 and the next
                // try starts at 2.
                at += before - rest.size() - 1;
            }
        }
    }
    return {};
}

std::string Checker::CheckTransform(const Element& e, const std::string& attribute) const {
    // Each operation as the rasteriser reads it: a known name, then its numbers in brackets, as many as
    // it takes: it leaves the numbers it misses unset (and moves by whatever was in memory).
    static const std::map<std::string, std::set<size_t>, std::less<>> Counts{
        {"matrix", {6}}, {"translate", {1, 2}}, {"scale", {1, 2}}, {"rotate", {1, 3}}, {"skewX", {1}}, {"skewY", {1}}};
    // The attribute must exist, or at() throws; CheckElement looks for it before calling.
    const std::string& value = e.attributes.at(attribute);
    const auto bad = [&](std::string_view why) {
        return Place(e) + "<" + e.name + "> " + attribute + " " + std::string(why) + ": \"" + value.substr(0, 60) + "\"";
    };
    std::string_view rest = value;
    while (true) {
        rest = Trim(rest);
        while (!rest.empty() && rest.front() == ',') {
            rest = Trim(rest.substr(1));
        }
        if (rest.empty()) {
            return {};
        }
        size_t n = 0;
        while (n < rest.size() && std::isalpha(static_cast<unsigned char>(rest[n]))) {
            ++n;
        }
        // The names are matched with their case, so "skewx" is refused. A text that does not begin
        // with a letter gives an empty name, which is not in the table either.
        const auto op = Counts.find(rest.substr(0, n));
        if (op == Counts.end()) {
            return bad("has an operation the rasteriser does not read");
        }
        rest = Trim(rest.substr(n));
        if (rest.empty() || rest.front() != '(') {
            return bad("has an operation without its bracket");
        }
        const size_t close = rest.find(')');
        if (close == std::string_view::npos) {
            return bad("has an unclosed bracket");
        }
        std::string_view inside = rest.substr(1, close - 1);
        size_t count = 0;
        while (auto v = NextNumber(inside)) {
            if (!InRange(*v)) {
                return Place(e) + "<" + e.name + "> " + attribute + " holds a number out of range";
            }
            ++count;
        }
        inside = Trim(inside);
        while (!inside.empty() && inside.front() == ',') {
            inside = Trim(inside.substr(1));
        }
        // "translate(5,6)" passes with two numbers, while "rotate(30 5)" is refused because a
        // rotation takes one or three. Anything left inside the bracket besides commas is refused
        // as well.
        if (!inside.empty() || op->second.count(count) == 0) {
            return bad(fmt::format("has {}() with {} numbers", op->first, count));
        }
        rest.remove_prefix(close + 1);
    }
}

std::string Checker::CheckPath(const Element& e) const {
    const auto it = e.attributes.find("d");
    if (it == e.attributes.end() || Trim(it->second).empty()) {
        return Place(e) + "<path> has no outline (d)";
    }
    static const std::map<char, size_t> Arguments{{'m', 2}, {'l', 2}, {'t', 2}, {'h', 1}, {'v', 1}, {'c', 6},
                                                  {'s', 4}, {'q', 4}, {'a', 7}, {'z', 0}};
    const auto bad = [&](std::string_view why) { return Place(e) + "<path> outline " + std::string(why); };
    std::string_view rest = it->second;
    char command = 0;
    bool first = true;
    while (true) {
        rest = Trim(rest);
        while (!rest.empty() && rest.front() == ',') {
            rest = Trim(rest.substr(1));
        }
        if (rest.empty()) {
            break;
        }
        const char c = rest.front();
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A letter begins a new command. Without one the last command is repeated with the numbers
        // that follow.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            if (Arguments.count(lower) == 0) {
                return bad(fmt::format("has an unknown command '{}'", c));
            }
            if (first && lower != 'm') {
                return bad("does not start with a move (M)");
            }
            first = false;
            command = lower;
            rest.remove_prefix(1);
            if (lower == 'z') {
                continue;
            }
        } else if (command == 0 || command == 'z') {
            // Numbers right after a 'z' must stop here: it takes none, so a repeated 'z' would
            // read nothing and the outer loop would never move on.
            return bad("has numbers without a command");
        }
        // "M0 0 10 0 10 10Z" reads 0 0 as the move, then 10 0 and 10 10 as two lines, then the
        // close. "M0 0 L5" is refused because the line ends after one of two numbers.
        const size_t n = Arguments.at(command);
        for (size_t k = 0; k < n; ++k) {
            const auto v = NextNumber(rest);
            if (!v) {
                return bad(fmt::format("ends its '{}' after {} of {} numbers", command, k, n));
            }
            if (!InRange(*v)) {
                return bad("holds a number out of range");
            }
        }
        // Numbers after a move repeat as lines.
        if (command == 'm') {
            command = 'l';
        }
    }
    if (first) {
        return Place(e) + "<path> has no outline (d)";
    }
    return {};
}

// Runs after the whole text was parsed, so a shape may refer to a gradient that stands later in
// the file. The style attribute is searched as a whole, which covers the declarations split from
// it.
std::string Checker::CheckReferences(const Element& e) const {
    for (const auto& [attribute, value] : e.attributes) {
        if (attribute != "fill" && attribute != "stroke" && attribute != "style") {
            continue;
        }
        // The 4 is the length of "url(". The search goes on from there, so each reference in a
        // style is looked at and not just the first.
        for (size_t at = value.find("url("); at != std::string::npos; at = value.find("url(", at + 4)) {
            const size_t close = value.find(')', at);
            if (close == std::string::npos) {
                return Place(e) + "<" + e.name + "> " + attribute + " has an unclosed url(";
            }
            std::string_view ref = Trim(std::string_view(value).substr(at + 4, close - at - 4));
            if (ref.empty() || ref.front() != '#') {
                return Place(e) + "<" + e.name + "> " + attribute + " refers outside the file: \"" +
                       std::string(ref.substr(0, 60)) + "\"";
            }
            ref.remove_prefix(1);
            const auto it = _gradients.find(std::string(ref));
            if (it == _gradients.end()) {
                return Place(e) + "<" + e.name + "> " + attribute + " refers to '#" + std::string(ref.substr(0, 60)) +
                       "', which is no gradient of the file";
            }
        }
    }
    return {};
}

std::string Checker::CheckElement(const Element& e) const {
    static const std::set<std::string> Refused{"text",  "filter",  "clipPath", "mask", "use",
                                               "image", "pattern", "foreignObject"};
    if (Refused.count(e.name) != 0) {
        return Place(e) + "<" + e.name + "> is not drawn by the game's rasteriser (the art has no text, filters, "
                          "clip paths, masks, <use>, images or patterns)";
    }
    std::string problem = CheckReferences(e);
    for (const char* a : {"stroke-width", "x", "y", "cx", "cy", "x1", "y1", "x2", "y2", "fx", "fy", "offset",
                          "style stroke-width", "style offset"}) {
        if (problem.empty()) {
            // Each check runs only while no problem has been found, so the first one is kept.
            // Stroke widths may not be negative here, but positions and offsets may.
            problem = CheckLength(e, a, std::string_view(a).find("stroke-width") != std::string_view::npos);
        }
    }
    if (problem.empty()) {
        problem = CheckOtherNumbers(e);
    }
    if (problem.empty() && e.name != "svg") {
        // The root is left out because CheckSize has already judged its width and height by other
        // rules. Elsewhere these sizes may not be negative.
        for (const char* a : {"width", "height", "r", "rx", "ry"}) {
            if (problem.empty()) {
                problem = CheckLength(e, a, true);
            }
        }
    }
    for (const char* a : {"transform", "gradientTransform", "style transform"}) {
        if (!problem.empty() || e.attributes.count(a) == 0) {
            continue;
        }
        problem = CheckTransform(e, a);
    }
    if (!problem.empty()) {
        return problem;
    }
    if (e.name == "path") {
        return CheckPath(e);
    }
    if (e.name == "polygon" || e.name == "polyline") {
        // At least four numbers, which is two points, and an even count.
        return CheckNumbers(e, "points", 4, 2);
    }
    if (e.name == "circle" && e.attributes.count("r") == 0) {
        return Place(e) + "<circle> has no r";
    }
    if (e.name == "ellipse" && (e.attributes.count("rx") == 0 || e.attributes.count("ry") == 0)) {
        return Place(e) + "<ellipse> has no rx and ry";
    }
    if (e.name == "rect" && (e.attributes.count("width") == 0 || e.attributes.count("height") == 0)) {
        return Place(e) + "<rect> has no width and height";
    }
    if (e.name == "linearGradient" || e.name == "radialGradient") {
        const int stops = StopsOf(e);
        const auto id = e.attributes.find("id");
        const std::string named = id == e.attributes.end() ? "" : " '" + id->second.substr(0, 60) + "'";
        if (stops < 2) {
            return Place(e) + "<" + e.name + ">" + named + fmt::format(" has {} stop{}", stops, stops == 1 ? "" : "s") +
                   "; it needs two (the same colour twice for a flat one)";
        }
    }
    return {};
}

std::string Checker::CheckSize(const Element& root, float& width, float& height) {
    const auto& a = root.attributes;
    std::optional<double> w;
    std::optional<double> h;
    // A side read as the rasteriser reads it: a unit it does not know leaves the number as pixels.
    const auto side = [](const std::string& text) -> std::optional<double> {
        // "2in" gives 192, and an unknown unit as in "10foo" gives 10. "50%" gives nothing, so
        // that side has to come from the viewBox.
        if (auto length = AbsoluteLength(text)) {
            return length;
        }
        std::string_view rest = text;
        const auto value = NextNumber(rest);
        const std::string unit = Lower(Trim(rest));
        if (!value || unit == "%" || unit == "em" || unit == "ex") {
            return std::nullopt;
        }
        return value;
    };
    if (auto it = a.find("width"); it != a.end()) {
        w = side(it->second);
    }
    if (auto it = a.find("height"); it != a.end()) {
        h = side(it->second);
    }
    std::optional<std::array<double, 2>> box;
    if (auto it = a.find("viewBox"); it != a.end()) {
        std::string_view rest = it->second;
        std::array<double, 4> v{};
        bool ok = true;
        for (double& n : v) {
            const auto parsed = NextNumber(rest);
            ok = ok && parsed.has_value();
            n = parsed.value_or(0);
        }
        ok = ok && Trim(rest).empty();
        for (double n : v) {
            // Infinity can come from a number too large for a double. It is refused before the
            // side tests so that the message speaks of the range and not of the wording.
            if (ok && !std::isfinite(n)) {
                return Place(root) + "the <svg> element's viewBox is out of range";
            }
        }
        // The rasteriser reads what it can of a broken one, which draws at no scale anyone meant.
        if (!ok || v[2] <= 0 || v[3] <= 0) {
            return Place(root) + "the <svg> element's viewBox does not read as four numbers, the last two positive";
        }
        // Beyond these its scale to pixels leaves a float's range, or ours for numbers.
        if (v[2] > 1e6 || v[3] > 1e6 || v[2] < 1e-3 || v[3] < 1e-3) {
            return Place(root) + "the <svg> element's viewBox sides are beyond a million or under a thousandth";
        }
        box = std::array<double, 2>{v[2], v[3]};
    }
    // One side given: the other follows the viewBox's proportions.
    if (w && !h && box) {
        // With a viewBox 200 wide and 100 high, a width of 50 gives a height of 50 * 100 / 200 =
        // 25.
        h = *w * (*box)[1] / (*box)[0];
    } else if (h && !w && box) {
        w = *h * (*box)[0] / (*box)[1];
    } else if (!w && !h && box) {
        w = (*box)[0];
        h = (*box)[1];
    }
    if (!w || !h) {
        return Place(root) + "the <svg> element has no usable width and height (absolute lengths) nor a viewBox";
    }
    if (!std::isfinite(*w) || !std::isfinite(*h) || *w > MaxPictureSide || *h > MaxPictureSide) {
        return Place(root) + fmt::format("the <svg> element's size is beyond {} pixels a side", MaxPictureSide);
    }
    // A side can be positive as a double and still become 0 as a float, such as 1e-50, and the
    // caller receives floats.
    if (*w <= 0 || *h <= 0 || static_cast<float>(*w) <= 0 || static_cast<float>(*h) <= 0) {
        return Place(root) + "the <svg> element's size is not positive";
    }
    width = static_cast<float>(*w);
    height = static_cast<float>(*h);
    const double extent = box ? std::max((*box)[0], (*box)[1]) : std::max(*w, *h);
    // A viewBox of 24 by 24 gives a limit of 384, and the limit is never below 16. With the longer
    // side drawn at 4,096 pixels, a number at the limit comes to 16 * 4,096 * 256 = 16,777,216
    // steps of 1/256 pixel, well within an int.
    _limit = 16 * std::max(extent, 1.0);
    // The viewBox is read a second time because the limit it sets was not known before. This
    // catches an origin far from the picture: "5000 0 24 24" is refused, as 5000 is beyond 384.
    if (auto it = a.find("viewBox"); it != a.end()) {
        std::string_view rest = it->second;
        while (auto n = NextNumber(rest)) {
            if (!InRange(*n)) {
                return Place(root) + "the <svg> element's viewBox is out of range";
            }
        }
    }
    return {};
}

} // namespace

// Makes a new Checker for each call, so no elements or limits carry over from one picture to the
// next.
std::string CheckSvg(std::string_view text, float& width, float& height) {
    Checker checker;
    return checker.Run(text, width, height);
}

} // namespace Platform
