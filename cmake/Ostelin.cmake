# Helpers shared by the folder CMakeLists files.

# ostelin_require_package(NAME DEBIAN_PACKAGES): find_package(NAME) or stop configuring with a
# message naming the Debian packages that provide it.
macro(ostelin_require_package name debs)
    find_package(${name} QUIET)
    if(NOT ${name}_FOUND)
        message(FATAL_ERROR "${name} not found. On Debian 12 install ${debs} "
            "(scripts/install-deps.sh installs everything the project needs).")
    endif()
endmacro()

# ostelin_folder_library(NAME [DEPS ...]): a static library of every .cpp in the
# current folder (not its subfolders). Later files are picked up on the next configure.
function(ostelin_folder_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT srcs)
        # An empty folder still gives a library so that dependents link.
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        if(NOT EXISTS ${stub})
            file(WRITE ${stub} "// folder has no sources yet\n")
        endif()
        set(srcs ${stub})
    endif()
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# ostelin_folder_ui_library(NAME [DEPS ...]): the Qt windows of one folder (its ui/ subfolder).
function(ostelin_folder_ui_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    if(NOT OSTELIN_GUI)
        return()
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(GLOB forms CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/forms/*.ui)
    if(NOT srcs)
        return()
    endif()
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Widgets Qt6::Charts Qt6::PrintSupport)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    # Ninja reruns Qt's generators only when a file they read before changes, so a source or
    # form added later would never get its generated header in an existing build folder: a
    # changed list of sources and forms removes the generators' time stamp.
    string(SHA1 lists "${srcs};${forms}")
    set(listStamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.sha1)
    set(oldLists "")
    if(EXISTS ${listStamp})
        file(READ ${listStamp} oldLists)
    endif()
    if(NOT oldLists STREQUAL lists)
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
        file(WRITE ${listStamp} ${lists})
    endif()
endfunction()

# ostelin_add_tests(FOLDER LIBS...): one test program per *_test.cpp of tests/FOLDER.
function(ostelin_add_tests folder)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
    foreach(src ${tests})
        get_filename_component(base ${src} NAME_WE)
        string(REPLACE "/" "_" prefix ${folder})
        set(exe ${prefix}_${base})
        add_executable(${exe} ${src})
        target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${exe} PRIVATE ${ARGN} ostelin_testsupport GTest::gtest GTest::gtest_main)
        gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    endforeach()
endfunction()
