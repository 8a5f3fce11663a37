# The popup menu drawn with Dear ImGui. Debian's libimgui-dev carries the OpenGL2 backend
# in libimgui.a; the menu feeds ImGui its input itself.
pkg_check_modules(ZS_IMGUI REQUIRED IMPORTED_TARGET imgui)
target_sources(zs_platform_sdl PRIVATE ${CMAKE_CURRENT_LIST_DIR}/popup_menu.cpp)
target_link_libraries(zs_platform_sdl PRIVATE PkgConfig::ZS_IMGUI)
