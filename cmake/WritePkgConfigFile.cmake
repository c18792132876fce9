# SPDX-License-Identifier: MIT
# Run by the install step: writes the pkg-config file pc_file from pc_template
# for the prefix being installed to, CMAKE_INSTALL_PREFIX, which it names as
# it is. A folder under the prefix (pc_libdir, pc_includedir: relative to it,
# or absolute) is written relative to ${prefix}, so that
# pkg-config --define-prefix finds a moved copy; one outside it stays as it is.
string(REGEX REPLACE "(.)/+$" "\\1" pc_prefix "${CMAKE_INSTALL_PREFIX}")
foreach(dir IN ITEMS pc_libdir pc_includedir)
  if(IS_ABSOLUTE "${${dir}}")
    cmake_path(IS_PREFIX pc_prefix "${${dir}}" NORMALIZE under_prefix)
    if(under_prefix)
      cmake_path(RELATIVE_PATH ${dir} BASE_DIRECTORY "${pc_prefix}")
      set(${dir} "\${prefix}/${${dir}}")
    endif()
  else()
    set(${dir} "\${prefix}/${${dir}}")
  endif()
endforeach()
configure_file("${pc_template}" "${pc_file}" @ONLY)
