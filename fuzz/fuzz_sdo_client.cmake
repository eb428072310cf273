# fuzz_sdo_client: the SDO client engine against a node whose answers come from the input, on a
# tick source the input drives.
qbk_add_fuzzer(fuzz_sdo_client SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_sdo_client.cpp LIBS klp_core)
