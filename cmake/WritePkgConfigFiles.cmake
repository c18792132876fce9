# SPDX-License-Identifier: MIT
# Run by the install step: writes the pkg-config files into pc_dir from the
# templates in pc_templates, for the prefix being installed to,
# CMAKE_INSTALL_PREFIX, which they name as it is. A folder under the prefix
# (pc_libdir, pc_includedir: relative to it, or absolute) is written relative
# to ${prefix}, so that pkg-config --define-prefix finds a moved copy; one
# outside it stays as it is.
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

configure_file("${pc_templates}/text-transform-demo.pc.in" "${pc_dir}/text-transform-demo.pc" @ONLY)
# Each library's own file.
foreach(library IN ITEMS base64 rc4)
  if(library STREQUAL "base64")
    set(pc_name "TextTransformDemo Base64")
    set(pc_description "The RFC 4648 Base64 codec: the demo's functions, checked decoding, C API")
  else()
    set(pc_name "TextTransformDemo RC4")
    set(pc_description "RC4 with NUL avoidance")
  endif()
  set(pc_library text_transform_demo_${library})
  configure_file("${pc_templates}/text-transform-demo-library.pc.in"
                 "${pc_dir}/text-transform-demo-${library}.pc" @ONLY)
endforeach()
