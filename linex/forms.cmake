# The windows as a library, so the GUI tests build them with in-memory links.
add_library(linex_forms STATIC
  linexenv.h
  dialogs.h dialogs.cpp
  tbilleditor.h tbilleditor.cpp
  tfrmmain.h tfrmmain.cpp
)
target_link_libraries(linex_forms PUBLIC linex_core sign_ui sign_toolswitch Qt6::Widgets)

add_executable(linex main.cpp)
target_link_libraries(linex PRIVATE linex_forms)
