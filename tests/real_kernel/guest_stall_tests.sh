# Runs inside the guest (tools/guest_kernel): the editor's album download over a bus that stops
# taking frames, which ends by its SDO time-outs, about five minutes.
./test_real_can --gtest_filter='StalledBusOverTheKernel.TheAlbumDownload*'
