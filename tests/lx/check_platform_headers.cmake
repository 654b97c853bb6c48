# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source outside lx/gtk/ (and outside the tests of lx/gtk)
# includes a platform header: GTK, GDK, gdk-pixbuf, GLib, GObject, GIO,
# cairo, pango or X11. Those belong to the GTK backend alone.
set(platform "^[ \t]*#[ \t]*include[ \t]*<(gtk/|gdk/|gdk-pixbuf/|glib|gobject/|gio/|cairo|pango|X11/)")
file(GLOB_RECURSE sources RELATIVE ${ROOT}
     ${ROOT}/app/*.h ${ROOT}/app/*.cpp ${ROOT}/lx/*.h ${ROOT}/lx/*.cpp
     ${ROOT}/pdf/*.h ${ROOT}/pdf/*.cpp ${ROOT}/crypto/*.h ${ROOT}/crypto/*.cpp
     ${ROOT}/certs/*.h ${ROOT}/certs/*.cpp ${ROOT}/card/*.h ${ROOT}/card/*.cpp)
set(offenders "")
foreach(f IN LISTS sources)
  if(f MATCHES "^lx/gtk/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} lines REGEX "${platform}")
  if(lines)
    list(APPEND offenders "${f}: ${lines}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "platform headers outside lx/gtk/:\n  ${text}")
endif()
list(LENGTH sources n)
message(STATUS "checked ${n} files: no platform headers outside lx/gtk/")
