# sorvante_export_module_functions(TARGET): the executable exports exactly the four module
# functions of runtime/executable_exports.cpp. The names are also marked undefined so the
# linker takes their object out of the static runtime library even when nothing in the
# program calls them.
function(sorvante_export_module_functions target)
  set(names get_classdesc_count get_classdesc get_api_version get_dll_name)
  target_link_options(${target} PRIVATE
    "LINKER:--dynamic-list=${CMAKE_SOURCE_DIR}/runtime/executable_exports.dynlist")
  foreach(name ${names})
    target_link_options(${target} PRIVATE "LINKER:--undefined=${name}")
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_SOURCE_DIR}/runtime/executable_exports.dynlist)
endfunction()
