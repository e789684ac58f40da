# The check that scripts/check-install.sh runs on an installed copy of the program: it starts the
# program on its own X display and watches the screen, so it is no CTest test (those share one
# display, where other windows would stand in the way).
find_package(X11 REQUIRED)
add_executable(installed_app_check installed_app_check.cpp)
target_link_libraries(installed_app_check PRIVATE namecard_assets Qt6::Gui X11::X11)
namecard_set_warnings(installed_app_check)
