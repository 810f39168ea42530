cmake_minimum_required (VERSION 3.22)

# Fails when a part of the core includes anything but its own files, the standard library's
# headers and the parts below it: run as cmake -DCORE=src/core -DLAYERS="part:below,..|.." -P.
set (faults "")
string (REPLACE "|" ";" LAYERS "${LAYERS}")

foreach (layer IN LISTS LAYERS)
    string (REPLACE ":" ";" layer "${layer}")
    list (GET layer 0 part)
    list (LENGTH layer fields)
    set (below "")

    if (fields GREATER 1)
        list (GET layer 1 below)
        string (REPLACE "," ";" below "${below}")
    endif ()

    file (GLOB files ${CORE}/${part}/*.h ${CORE}/${part}/*.cpp)

    foreach (file IN LISTS files)
        file (STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")

        foreach (line IN LISTS includes)
            if (line MATCHES "#[ \t]*include[ \t]*<[a-z_]+>")
                continue () # the standard library
            elseif (line MATCHES "#[ \t]*include[ \t]*\"[A-Za-z0-9]+\\.h\"")
                continue () # the part's own
            elseif (line MATCHES "#[ \t]*include[ \t]*\"\\.\\./([a-z]+)/[A-Za-z0-9]+\\.h\"" AND CMAKE_MATCH_1 IN_LIST below)
                continue ()
            endif ()

            list (APPEND faults "${file}: ${line}")
        endforeach ()
    endforeach ()
endforeach ()

if (faults)
    list (JOIN faults "\n" text)
    message (FATAL_ERROR "Includes that do not point down the core's parts:\n${text}")
endif ()
