// JUCE's image readers and writers call libpng and libjpeg, which Debian has for Linux
// only. Nothing of the plug-in reads or writes an image file, so for Windows these entry
// points stand in for the libraries and behave as they do with a damaged file: a reader
// gets no image, a PNG writer fails and a JPEG writer writes nothing. Only what JUCE's
// readers and writers call is here.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

extern "C"
{
#include <jpeglib.h>
}

//==============================================================================
// PNG: no reader or writer can be made, which JUCE takes as an image it cannot read or
// write. The calls that would work on one are never reached and do nothing.
extern "C"
{
    png_structp png_create_read_struct (png_const_charp, png_voidp, png_error_ptr, png_error_ptr) { return nullptr; }
    png_structp png_create_write_struct (png_const_charp, png_voidp, png_error_ptr, png_error_ptr) { return nullptr; }
    png_infop png_create_info_struct (png_const_structrp) { return nullptr; }
    void png_destroy_read_struct (png_structpp, png_infopp, png_infopp) {}
    void png_destroy_write_struct (png_structpp, png_infopp) {}

    jmp_buf* png_set_longjmp_fn (png_structrp, png_longjmp_ptr, size_t)
    {
        static jmp_buf unused;
        return &unused;
    }

    png_voidp png_get_io_ptr (png_const_structrp) { return nullptr; }
    png_uint_32 png_get_valid (png_const_structrp, png_const_inforp, png_uint_32) { return 0; }
    png_uint_32 png_get_IHDR (png_const_structrp, png_const_inforp, png_uint_32*, png_uint_32*, int*, int*, int*, int*, int*) { return 0; }
    png_uint_32 png_get_tRNS (png_const_structrp, png_inforp, png_bytep*, int*, png_color_16p*) { return 0; }
    void png_set_error_fn (png_structrp, png_voidp, png_error_ptr, png_error_ptr) {}
    void png_set_read_fn (png_structrp, png_voidp, png_rw_ptr) {}
    void png_set_write_fn (png_structrp, png_voidp, png_rw_ptr, png_flush_ptr) {}
    void png_set_expand (png_structrp) {}
    void png_set_add_alpha (png_structrp, png_uint_32, int) {}
    void png_set_gray_to_rgb (png_structrp) {}
    void png_set_strip_16 (png_structrp) {}
    void png_set_shift (png_structrp, png_const_color_8p) {}
    void png_set_packing (png_structrp) {}
    void png_set_IHDR (png_const_structrp, png_inforp, png_uint_32, png_uint_32, int, int, int, int, int) {}
    void png_set_sBIT (png_const_structrp, png_inforp, png_const_color_8p) {}
    void png_read_info (png_structrp, png_inforp) {}
    void png_read_image (png_structrp, png_bytepp) {}
    void png_read_end (png_structrp, png_inforp) {}
    void png_write_info (png_structrp, png_const_inforp) {}
    void png_write_rows (png_structrp, png_bytepp, png_uint_32) {}
    void png_write_end (png_structrp, png_inforp) {}
}

//==============================================================================
// JPEG: the structures are set up as the library sets them up, with a memory manager that
// hands out and frees real memory, because JUCE allocates through it whatever happens; then
// a header never reads (the error handler hears of a damaged file) and a compressor writes
// no line.
namespace
{
struct Memory final : jpeg_memory_mgr
{
    std::vector<void*> blocks;

    static Memory& of (j_common_ptr info) { return *static_cast<Memory*> (info->mem); }

    static void* allocate (j_common_ptr info, int, size_t size)
    {
        auto* block = std::calloc (1, size == 0 ? 1 : size);
        of (info).blocks.push_back (block);
        return block;
    }

    static JSAMPARRAY allocateRows (j_common_ptr info, int pool, JDIMENSION samplesPerRow, JDIMENSION rows)
    {
        auto* array = static_cast<JSAMPARRAY> (allocate (info, pool, rows * sizeof (JSAMPROW)));

        for (JDIMENSION row = 0; row < rows; ++row)
            array[row] = static_cast<JSAMPROW> (allocate (info, pool, samplesPerRow * sizeof (JSAMPLE)));

        return array;
    }

    static void freeAll (j_common_ptr info)
    {
        if (info->mem == nullptr)
            return;

        for (auto* block : of (info).blocks)
            std::free (block);

        delete &of (info);
        info->mem = nullptr;
    }
};

/** Clears the structure as the library does, keeping the two fields the caller may have
    set before, and gives it its memory.
*/
template <typename Structure>
void create (Structure* info, bool decompressor)
{
    auto* const errors = info->err;
    auto* const clientData = info->client_data;
    std::memset (info, 0, sizeof (Structure));
    info->err = errors;
    info->client_data = clientData;
    info->is_decompressor = decompressor;

    auto* memory = new Memory();
    memory->alloc_small = Memory::allocate;
    memory->alloc_large = Memory::allocate;
    memory->alloc_sarray = Memory::allocateRows;
    info->mem = memory;
}

void reportDamagedData (j_common_ptr info)
{
    if (info->err != nullptr && info->err->error_exit != nullptr)
        info->err->error_exit (info);
}
} // namespace

extern "C"
{
    struct jpeg_error_mgr* jpeg_std_error (struct jpeg_error_mgr* errors)
    {
        std::memset (errors, 0, sizeof (*errors));
        return errors;
    }

    void jpeg_CreateDecompress (j_decompress_ptr info, int, size_t) { create (info, true); }
    void jpeg_CreateCompress (j_compress_ptr info, int, size_t) { create (info, false); }
    void jpeg_destroy_decompress (j_decompress_ptr info) { Memory::freeAll (reinterpret_cast<j_common_ptr> (info)); }
    void jpeg_destroy_compress (j_compress_ptr info) { Memory::freeAll (reinterpret_cast<j_common_ptr> (info)); }

    int jpeg_read_header (j_decompress_ptr info, boolean)
    {
        reportDamagedData (reinterpret_cast<j_common_ptr> (info));
        return JPEG_SUSPENDED;
    }

    void jpeg_calc_output_dimensions (j_decompress_ptr) {}
    boolean jpeg_start_decompress (j_decompress_ptr) { return FALSE; }
    JDIMENSION jpeg_read_scanlines (j_decompress_ptr, JSAMPARRAY, JDIMENSION) { return 0; }
    boolean jpeg_finish_decompress (j_decompress_ptr) { return FALSE; }
    boolean jpeg_resync_to_restart (j_decompress_ptr, int) { return FALSE; }

    void jpeg_set_defaults (j_compress_ptr) {}
    void jpeg_set_quality (j_compress_ptr, int, boolean) {}

    // Every line counts as written, so that a writer's loop over the lines ends at once.
    void jpeg_start_compress (j_compress_ptr info, boolean) { info->next_scanline = info->image_height; }
    JDIMENSION jpeg_write_scanlines (j_compress_ptr, JSAMPARRAY, JDIMENSION) { return 0; }
    void jpeg_finish_compress (j_compress_ptr) {}
}
