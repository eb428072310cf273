# The house rules that a tool can check, run with the tests.
add_test(NAME HouseRules.SystemCodeIncludesOnlyStandardAndProjectHeaders
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DFOLDERS=app;controls;imaging;library"
                 -P ${CMAKE_SOURCE_DIR}/cmake/check_system_includes.cmake)

# The folders in layers, lowest first: a file includes headers of its own folder and of lower
# layers only ("|" joins folders that stand side by side and include none of each other). A new
# folder of platform/, library/, imaging/, controls/ or app/ goes into a layer here.
set(QBK_LAYERS platform "library|imaging" "controls/pictures|controls/cardlist|controls/menus" controls/markup
               controls/panel app)
# The headers other folders include from a folder that keeps the rest to itself, or reach through
# them; its own files, its tests (tests/<name>/) and the fuzz targets include any of its headers.
# A public header includes public ones alone: the pictures' base class comes with the two picture
# classes, and the markup renderer's header gathers the layout, the kept layout, the plain text
# and the picture sources that its users hold and pass.
set(QBK_PUBLIC_HEADERS "controls/pictures:fine_image.h,html_picture.h,picture_container.h,raw_picture.h"
                       "controls/markup:markup_renderer.h,markup_layout.h,markup_layout_cache.h,markup_text.h,markup_pictures.h")
# The interface library's modules in one order, lowest first: a module includes its own header and
# those of lower modules only. The self-contained headers come first; then the kernel, the adapter,
# the dispatcher and the protocol modules it feeds through the targets they register, and last the
# code that plugs them together and the exports. A new module of library/ goes into its place here.
set(KLP_MODULE_ORDER
    byte_order library_records export_names sdo_protocol library_instance tracing
    os_layer pool_buffer usb_intf can_disp nm object_dictionary sdo_port sdo_server sdo_client fault_monitor
    stack_modules exports)
list(JOIN KLP_MODULE_ORDER "," klp_module_order)
set(QBK_MODULE_ORDERS "library:${klp_module_order}")
add_test(NAME HouseRules.IncludesRunDownTheLayersThroughPublicHeaders
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DLAYERS=${QBK_LAYERS}"
                 "-DPUBLIC_HEADERS=${QBK_PUBLIC_HEADERS}" "-DMODULE_ORDERS=${QBK_MODULE_ORDERS}"
                 -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
# The same check over a small tree whose lower module includes a higher one: it must name it.
set(upward_tree ${CMAKE_SOURCE_DIR}/tests/house_rules/upward_include)
add_test(NAME HouseRules.ModuleOrderCheckCatchesAnUpwardInclude
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${upward_tree} -DLAYERS=library "-DMODULE_ORDERS=library:low,high"
                 -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
set_tests_properties(HouseRules.ModuleOrderCheckCatchesAnUpwardInclude PROPERTIES
  PASS_REGULAR_EXPRESSION "library/low\\.cpp: #include \"library/high\\.h\" reaches up")

# --- the layer check itself: each kind of breach in a small tree of its own, and sound trees ---
add_test(NAME HouseRules.LayerCheckNamesEachBreach
         COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
                 -DWORK_DIR=${CMAKE_BINARY_DIR}/layer_check_cases -P ${CMAKE_SOURCE_DIR}/cmake/check_layers_cases.cmake)
# --- end of the layer check's own test ---

find_program(QBK_CLANG_FORMAT clang-format REQUIRED)
add_test(NAME HouseRules.EveryFileFollowsTheFormat
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DCLANG_FORMAT=${QBK_CLANG_FORMAT}
                 -P ${CMAKE_SOURCE_DIR}/cmake/check_format.cmake)
