// The browser build's iconv: the Unicode forms and Latin-1 only. The C library's own carries every
// legacy character set's tables (about 130 kB of the gzipped wasm), linked in because SDL's printf
// and SDL_mixer's tag reader can convert; those only ever ask for UTF-8 from UTF-16/UCS-2/Latin-1.
// A set named here converts as the C library's does (an unrepresentable or broken character stops
// the conversion with EILSEQ, a cut one with EINVAL); any other set is refused (EINVAL), as the C
// library refuses one it does not know. The forms that read a byte-order mark are left out.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <new>
#include <strings.h>

namespace {

enum class Form : std::uint8_t { Utf8, Utf16Le, Utf16Be, Ucs2Le, Ucs2Be, Utf32Le, Utf32Be, Latin1, Ascii };

struct Named {
    const char* name;
    Form form;
};

// wchar_t and SDL's internal UCS-4 are 32-bit little-endian in wasm.
constexpr Named kForms[] = {
    {"UTF-8", Form::Utf8},
    {"UTF8", Form::Utf8},
    {"UTF-16LE", Form::Utf16Le},
    {"UTF-16BE", Form::Utf16Be},
    {"UCS-2LE", Form::Ucs2Le},
    {"UCS-2BE", Form::Ucs2Be},
    {"UTF-32LE", Form::Utf32Le},
    {"UTF-32BE", Form::Utf32Be},
    {"UCS-4LE", Form::Utf32Le},
    {"UCS-4BE", Form::Utf32Be},
    {"UCS-4-INTERNAL", Form::Utf32Le},
    {"WCHAR_T", Form::Utf32Le},
    {"ISO-8859-1", Form::Latin1},
    {"ISO8859-1", Form::Latin1},
    {"LATIN1", Form::Latin1},
    {"ASCII", Form::Ascii},
    {"US-ASCII", Form::Ascii},
};

bool FormNamed(const char* name, Form& form) {
    for (const Named& named : kForms) {
        if (strcasecmp(name, named.name) == 0) {
            form = named.form;
            return true;
        }
    }
    return false;
}

struct Converter {
    Form from;
    Form to;
};

enum class Step : std::uint8_t { Done, Truncated, Invalid };

unsigned Unit16(const unsigned char* p, bool little) { return little ? p[0] | (p[1] << 8) : (p[0] << 8) | p[1]; }

// One character from in (left bytes), its length in used.
Step Decode(Form form, const unsigned char* in, std::size_t left, char32_t& c, std::size_t& used) {
    switch (form) {
    case Form::Latin1:
    case Form::Ascii:
        c = in[0];
        used = 1;
        return form == Form::Ascii && c > 0x7f ? Step::Invalid : Step::Done;
    case Form::Utf8: {
        const unsigned char b = in[0];
        std::size_t n = 0;
        char32_t least = 0;
        if (b < 0x80) {
            c = b;
            used = 1;
            return Step::Done;
        }
        if (b >= 0xc2 && b <= 0xdf) {
            n = 2, c = b & 0x1f, least = 0x80;
        } else if (b >= 0xe0 && b <= 0xef) {
            n = 3, c = b & 0x0f, least = 0x800;
        } else if (b >= 0xf0 && b <= 0xf4) {
            n = 4, c = b & 0x07, least = 0x10000;
        } else {
            return Step::Invalid;
        }
        for (std::size_t i = 1; i < n; ++i) {
            if (i >= left) {
                return Step::Truncated;
            }
            if ((in[i] & 0xc0) != 0x80) {
                return Step::Invalid;
            }
            c = (c << 6) | (in[i] & 0x3f);
        }
        used = n;
        return c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff) ? Step::Invalid : Step::Done;
    }
    case Form::Utf16Le:
    case Form::Utf16Be:
    case Form::Ucs2Le:
    case Form::Ucs2Be: {
        const bool little = form == Form::Utf16Le || form == Form::Ucs2Le;
        if (left < 2) {
            return Step::Truncated;
        }
        const unsigned unit = Unit16(in, little);
        used = 2;
        c = unit;
        if (unit < 0xd800 || unit > 0xdfff) {
            return Step::Done;
        }
        if (form == Form::Ucs2Le || form == Form::Ucs2Be || unit > 0xdbff) {
            return Step::Invalid;
        }
        if (left < 4) {
            return Step::Truncated;
        }
        const unsigned low = Unit16(in + 2, little);
        if (low < 0xdc00 || low > 0xdfff) {
            return Step::Invalid;
        }
        c = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
        used = 4;
        return Step::Done;
    }
    case Form::Utf32Le:
    case Form::Utf32Be:
        if (left < 4) {
            return Step::Truncated;
        }
        c = form == Form::Utf32Le
                ? char32_t(in[0]) | char32_t(in[1]) << 8 | char32_t(in[2]) << 16 | char32_t(in[3]) << 24
                : char32_t(in[3]) | char32_t(in[2]) << 8 | char32_t(in[1]) << 16 | char32_t(in[0]) << 24;
        used = 4;
        return c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff) ? Step::Invalid : Step::Done;
    }
    return Step::Invalid;
}

// The bytes of c in form, into out; 0 when the form has no c.
std::size_t Encode(Form form, char32_t c, unsigned char* out) {
    const auto put16 = [out](unsigned unit, std::size_t at, bool little) {
        out[at + (little ? 0 : 1)] = static_cast<unsigned char>(unit & 0xff);
        out[at + (little ? 1 : 0)] = static_cast<unsigned char>(unit >> 8);
    };
    switch (form) {
    case Form::Latin1:
    case Form::Ascii:
        if (c > (form == Form::Ascii ? 0x7fu : 0xffu)) {
            return 0;
        }
        out[0] = static_cast<unsigned char>(c);
        return 1;
    case Form::Utf8:
        if (c < 0x80) {
            out[0] = static_cast<unsigned char>(c);
            return 1;
        }
        if (c < 0x800) {
            out[0] = static_cast<unsigned char>(0xc0 | (c >> 6));
            out[1] = static_cast<unsigned char>(0x80 | (c & 0x3f));
            return 2;
        }
        if (c < 0x10000) {
            out[0] = static_cast<unsigned char>(0xe0 | (c >> 12));
            out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f));
            out[2] = static_cast<unsigned char>(0x80 | (c & 0x3f));
            return 3;
        }
        out[0] = static_cast<unsigned char>(0xf0 | (c >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3f));
        out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f));
        out[3] = static_cast<unsigned char>(0x80 | (c & 0x3f));
        return 4;
    case Form::Utf16Le:
    case Form::Utf16Be:
    case Form::Ucs2Le:
    case Form::Ucs2Be: {
        const bool little = form == Form::Utf16Le || form == Form::Ucs2Le;
        if (c < 0x10000) {
            put16(c, 0, little);
            return 2;
        }
        if (form == Form::Ucs2Le || form == Form::Ucs2Be) {
            return 0;
        }
        put16(0xd800 + ((c - 0x10000) >> 10), 0, little);
        put16(0xdc00 + ((c - 0x10000) & 0x3ff), 2, little);
        return 4;
    }
    case Form::Utf32Le:
    case Form::Utf32Be:
        for (std::size_t i = 0; i < 4; ++i) {
            out[form == Form::Utf32Le ? i : 3 - i] = static_cast<unsigned char>((c >> (8 * i)) & 0xff);
        }
        return 4;
    }
    return 0;
}

} // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from) {
    Converter converter{};
    if (!to || !from || !FormNamed(from, converter.from) || !FormNamed(to, converter.to)) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    auto* made = new (std::nothrow) Converter(converter);
    if (!made) {
        errno = ENOMEM;
        return reinterpret_cast<iconv_t>(-1);
    }
    return made;
}

std::size_t iconv(iconv_t cd, char** in, std::size_t* inLeft, char** out, std::size_t* outLeft) {
    const auto* converter = static_cast<const Converter*>(cd);
    if (!in || !*in) {
        return 0; // no shift state to reset or write
    }
    while (*inLeft > 0) {
        char32_t c = 0;
        std::size_t used = 0;
        const Step step = Decode(converter->from, reinterpret_cast<const unsigned char*>(*in), *inLeft, c, used);
        if (step != Step::Done) {
            errno = step == Step::Truncated ? EINVAL : EILSEQ;
            return static_cast<std::size_t>(-1);
        }
        unsigned char bytes[4];
        const std::size_t made = Encode(converter->to, c, bytes);
        if (made == 0) {
            errno = EILSEQ;
            return static_cast<std::size_t>(-1);
        }
        if (made > *outLeft) {
            errno = E2BIG;
            return static_cast<std::size_t>(-1);
        }
        std::memcpy(*out, bytes, made);
        *out += made;
        *outLeft -= made;
        *in += used;
        *inLeft -= used;
    }
    return 0;
}

int iconv_close(iconv_t cd) {
    delete static_cast<Converter*>(cd);
    return 0;
}

} // extern "C"
