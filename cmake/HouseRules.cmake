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
add_test(NAME HouseRules.IncludesRunDownTheLayersThroughPublicHeaders
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DLAYERS=${QBK_LAYERS}"
                 "-DPUBLIC_HEADERS=${QBK_PUBLIC_HEADERS}" -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)

# --- the layer check itself: each kind of breach in a small tree of its own, and sound trees ---
add_test(NAME HouseRules.LayerCheckNamesEachBreach
         COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
                 -DWORK_DIR=${CMAKE_BINARY_DIR}/layer_check_cases -P ${CMAKE_SOURCE_DIR}/cmake/check_layers_cases.cmake)
# --- end of the layer check's own test ---

find_program(QBK_CLANG_FORMAT clang-format REQUIRED)
add_test(NAME HouseRules.EveryFileFollowsTheFormat
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DCLANG_FORMAT=${QBK_CLANG_FORMAT}
                 -P ${CMAKE_SOURCE_DIR}/cmake/check_format.cmake)
