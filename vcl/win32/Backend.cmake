# The Win32 backend, added to penrelay_vcl by vcl/CMakeLists.txt: each
# component a window of the system's own classes, the message loop, message
# boxes, and pictures through the Windows Imaging Component
# (penrelay_vcl_win32_pictures, vcl/win32/CMakeLists.txt).
target_sources(penrelay_vcl PRIVATE
  win32/Win32WidgetSet.cpp
  win32/Win32Form.cpp
  win32/Win32Control.cpp
  win32/Win32Fonts.cpp
  win32/Win32Glyphs.cpp
  win32/Win32Label.cpp
  win32/Win32Button.cpp
  win32/Win32Bevel.cpp
  win32/Win32Image.cpp
  win32/Win32ComboBox.cpp
  win32/Win32ScrollBar.cpp
  win32/Win32Memo.cpp
  win32/Win32Menu.cpp
  win32/Win32Timer.cpp
  win32/Win32MessageBox.cpp
  win32/Win32MessageLoop.cpp
  win32/Win32WindowFacts.cpp
)
target_link_libraries(penrelay_vcl PRIVATE penrelay_vcl_win32_pictures comctl32 gdi32 user32)
