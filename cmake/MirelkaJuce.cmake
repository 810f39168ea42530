# JUCE options shared by every JUCE configuration of the project. Debian's JUCE ships
# neither a web browser nor curl support we could use in a plug-in; JUCE's GPLv3 licence,
# under which the project uses it, asks for no splash screen.
set (MIRELKA_JUCE_OPTIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0)

# Lets executables link a library that compiled the JUCE modules privately: they get the
# same include paths and definitions without compiling the modules a second time.
function (mirelka_export_juce_usage target)
    target_compile_definitions (${target} INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_include_directories (${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
endfunction ()

# A plain static library that carries the JUCE modules for the executables linking it.
function (mirelka_make_juce_library target)
    set_target_properties (${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
    mirelka_link_image_codecs (${target})
    mirelka_export_juce_usage (${target})
endfunction ()

# Compiles a target's sources eight to a file: each of the project's files reads JUCE's or
# GoogleTest's headers, which take longer to compile than the file itself. (A source with
# options of its own is compiled alone.) GCC takes the files so included for headers, and
# would warn of every test fixture in an anonymous namespace.
function (mirelka_compile_in_batches target)
    set_target_properties (${target} PROPERTIES UNITY_BUILD TRUE UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options (${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction ()

# Debian's JUCE takes libpng and libjpeg from the system, which has them for Linux only (for
# a plug-in target JUCE links them itself). For Windows, JUCE's image readers compile
# against the system's headers, copied aside, and link codecs of our own that read no image
# at all: nothing of the project decodes one.
function (mirelka_link_image_codecs target)
    if (WIN32)
        target_link_libraries (${target} PRIVATE mirelka_no_image_codecs)
    elseif (NOT TARGET ${target}_VST3)
        target_link_libraries (${target} PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif ()
endfunction ()


# Warnings for the project's own sources only: the JUCE modules compiled into the same
# targets have warnings of their own that are not ours to fix.
set (MIRELKA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Woverloaded-virtual)

function (mirelka_add_warnings)
    set_source_files_properties (${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS "${MIRELKA_WARNINGS}")
endfunction ()

if (WIN32)
    set (MIRELKA_CODEC_HEADERS ${CMAKE_BINARY_DIR}/image-codec-headers)
    file (COPY
            /usr/include/libpng16/png.h
            /usr/include/libpng16/pngconf.h
            /usr/include/libpng16/pnglibconf.h
            /usr/include/jpeglib.h
            /usr/include/jmorecfg.h
            /usr/include/jerror.h
            /usr/include/jpegint.h
            /usr/include/x86_64-linux-gnu/jconfig.h
        DESTINATION ${MIRELKA_CODEC_HEADERS})

    add_library (mirelka_no_image_codecs STATIC ${CMAKE_CURRENT_LIST_DIR}/../src/platform/windows/NoImageCodecs.cpp)
    target_include_directories (mirelka_no_image_codecs SYSTEM PUBLIC ${MIRELKA_CODEC_HEADERS})
    target_compile_options (mirelka_no_image_codecs PRIVATE ${MIRELKA_WARNINGS})
endif ()
