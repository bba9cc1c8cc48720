// The browser build's FreeType start: only the modules the game's fonts (TrueType outlines, drawn
// blended) go through. FreeType's own FT_Init_FreeType adds every module it was built with (Type 1,
// CFF, CID, PFR, Type 42, the bitmap formats, glyph names, SDF and OT-SVG rendering), about 130 kB
// of the gzipped wasm the game never runs. The modules kept are added in FreeType's own order, so
// a TrueType face opens, is hinted and is drawn as it was. These four functions replace FreeType's
// ftinit.c whole.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <utility>
#include <vector>

extern "C" {
// The module classes, defined by the FreeType library (each begins with its FT_Module_Class).
extern const char autofit_module_class[];
extern const char tt_driver_class[];
extern const char sfnt_module_class[];
extern const char ft_smooth_renderer_class[];
extern const char ft_raster1_renderer_class[];
// FreeType's system layer (ftsystem.c), declared in its internal headers.
FT_Memory FT_New_Memory(void);
void FT_Done_Memory(FT_Memory memory);
}

namespace {

// FT_Done_FreeType frees the memory manager its library was made with.
std::vector<std::pair<FT_Library, FT_Memory>>& Memories() {
    static std::vector<std::pair<FT_Library, FT_Memory>> memories;
    return memories;
}

} // namespace

extern "C" {

void FT_Add_Default_Modules(FT_Library library) {
    for (const char* module : {autofit_module_class, tt_driver_class, sfnt_module_class, ft_smooth_renderer_class,
                               ft_raster1_renderer_class}) {
        // as FreeType's own: a module that fails to add is left out
        FT_Add_Module(library, reinterpret_cast<const FT_Module_Class*>(module));
    }
}

// FreeType reads FREETYPE_PROPERTIES from the environment here; a page's environment is the
// runtime's fixed one, which never carries it.
void FT_Set_Default_Properties(FT_Library) {}

FT_Error FT_Init_FreeType(FT_Library* library) {
    FT_Memory memory = FT_New_Memory();
    if (!memory) {
        return FT_Err_Unimplemented_Feature;
    }
    const FT_Error error = FT_New_Library(memory, library);
    if (error) {
        FT_Done_Memory(memory);
        return error;
    }
    Memories().emplace_back(*library, memory);
    FT_Add_Default_Modules(*library);
    FT_Set_Default_Properties(*library);
    return FT_Err_Ok;
}

FT_Error FT_Done_FreeType(FT_Library library) {
    if (!library) {
        return FT_Err_Invalid_Library_Handle;
    }
    auto& memories = Memories();
    for (auto it = memories.begin(); it != memories.end(); ++it) {
        if (it->first == library) {
            const FT_Memory memory = it->second;
            memories.erase(it);
            FT_Done_Library(library);
            FT_Done_Memory(memory);
            return FT_Err_Ok;
        }
    }
    return FT_Err_Invalid_Library_Handle;
}

} // extern "C"
