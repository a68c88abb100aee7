# Text through FreeType with the face compiled in, JPEG through libjpeg: what the X11 backend
# gives its forms. They need no display, so the core-only (sanitizer) build has them too
# where the libraries are installed.
if(VELMORRA_PLATFORM STREQUAL "x11" OR VELMORRA_PLATFORM STREQUAL "none")
    include(${CMAKE_CURRENT_LIST_DIR}/archives.cmake)
    find_package(Freetype)
    if(TARGET velmorra::freetype AND TARGET velmorra::jpeg AND FREETYPE_FOUND
       AND TARGET velmorra_resources)
        # libjpeg's large blocks (jpeg_memory.cpp) wrap the library's memory back end: the
        # object goes on each link line itself, with the options that route the library's
        # calls to it.
        add_library(velmorra_jpeg_memory OBJECT ${CMAKE_CURRENT_LIST_DIR}/jpeg_memory.cpp)
        target_include_directories(velmorra_jpeg_memory PRIVATE ${PROJECT_SOURCE_DIR})
        add_library(velmorra_x11_services STATIC
            ${CMAKE_CURRENT_LIST_DIR}/large_pages.cpp
            ${CMAKE_CURRENT_LIST_DIR}/text_freetype.cpp
            ${CMAKE_CURRENT_LIST_DIR}/jpeg_turbo.cpp)
        target_include_directories(velmorra_x11_services PUBLIC ${PROJECT_SOURCE_DIR})
        target_include_directories(velmorra_x11_services PRIVATE ${FREETYPE_INCLUDE_DIRS})
        target_link_libraries(velmorra_x11_services
            PUBLIC velmorra_core $<TARGET_OBJECTS:velmorra_jpeg_memory>
            PRIVATE velmorra_resources velmorra::freetype velmorra::jpeg)
        target_link_options(velmorra_x11_services INTERFACE
            -Wl,--wrap=jpeg_get_large -Wl,--wrap=jpeg_free_large
            -Wl,--wrap=jpeg_mem_available -Wl,--wrap=jpeg_mem_term)
    elseif(VELMORRA_PLATFORM STREQUAL "x11")
        message(FATAL_ERROR "the static archives of FreeType and libjpeg are needed: "
                            "run tools/install-deps.sh")
    endif()
endif()
