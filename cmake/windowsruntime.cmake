# What a Windows program built with Qt needs beside its executable, as windeployqt lays it out:
# Qt's DLLs, the compiler's runtime DLLs that they link, the platform and style plug-ins, and
# the Chinese translation of Qt's own texts.

# The mingw-w64 runtime that Qt's DLLs were linked with (the program itself links it statically).
set(ORVANE_COMPILER_RUNTIME)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
        message(FATAL_ERROR "The compiler's runtime ${dll} is not found (${CMAKE_CXX_COMPILER})")
    endif()
    list(APPEND ORVANE_COMPILER_RUNTIME ${found})
endforeach()

# The host's copy: translations are the same files on every platform.
find_file(ORVANE_QT_ZH_CN qtbase_zh_CN.qm
    PATHS /usr/share/qt6/translations
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT ORVANE_QT_ZH_CN)
    message(FATAL_ERROR "qtbase_zh_CN.qm is missing (Debian package qt6-translations-l10n)")
endif()

set(ORVANE_QT_DLLS Qt6::Core Qt6::Gui Qt6::Widgets)
set(ORVANE_QT_PLATFORMS Qt6::QWindowsIntegrationPlugin)
set(ORVANE_QT_STYLES)
if(TARGET Qt6::QWindowsVistaStylePlugin)
    list(APPEND ORVANE_QT_STYLES Qt6::QWindowsVistaStylePlugin)
endif()

# A target that copies the runtime into FOLDER; TESTING adds QtTest and the offscreen platform
# that the window tests run on.
function(orvane_windows_runtime name folder)
    cmake_parse_arguments(PARSE_ARGV 2 runtime "TESTING" "" "")
    set(dlls ${ORVANE_QT_DLLS})
    set(platforms ${ORVANE_QT_PLATFORMS})
    if(runtime_TESTING)
        list(APPEND dlls Qt6::Test)
        list(APPEND platforms Qt6::QOffscreenIntegrationPlugin)
    endif()
    set(files ${ORVANE_COMPILER_RUNTIME})
    foreach(target IN LISTS dlls)
        list(APPEND files $<TARGET_FILE:${target}>)
    endforeach()
    set(platformfiles)
    foreach(target IN LISTS platforms)
        list(APPEND platformfiles $<TARGET_FILE:${target}>)
    endforeach()
    set(stylefiles)
    foreach(target IN LISTS ORVANE_QT_STYLES)
        list(APPEND stylefiles $<TARGET_FILE:${target}>)
    endforeach()
    set(commands
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/platforms ${folder}/translations
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${files} ${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${platformfiles} ${folder}/platforms
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORVANE_QT_ZH_CN} ${folder}/translations)
    if(stylefiles)
        list(APPEND commands
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/styles
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${stylefiles} ${folder}/styles)
    endif()
    add_custom_target(${name} ALL ${commands}
        COMMENT "Qt's Windows runtime beside the executables in ${folder}"
        VERBATIM)
endfunction()

# The same files in an installation folder, beside orvane.exe.
function(orvane_install_windows_runtime)
    install(FILES ${ORVANE_COMPILER_RUNTIME} DESTINATION .)
    foreach(target IN LISTS ORVANE_QT_DLLS)
        install(FILES $<TARGET_FILE:${target}> DESTINATION .)
    endforeach()
    foreach(target IN LISTS ORVANE_QT_PLATFORMS)
        install(FILES $<TARGET_FILE:${target}> DESTINATION platforms)
    endforeach()
    foreach(target IN LISTS ORVANE_QT_STYLES)
        install(FILES $<TARGET_FILE:${target}> DESTINATION styles)
    endforeach()
    install(FILES ${ORVANE_QT_ZH_CN} DESTINATION translations)
endfunction()
