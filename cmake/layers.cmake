# The layers of src/, bottom up: the folder src/NAME/ of each. A layer's
# code includes from, and its library links, only the layers before it in
# this list (cmake/check-layers.cmake reads every include; taviko_layer in
# CMakeLists.txt refuses a link that points up). The unit tests may also
# include the test support, src/testing/, the last layer.
set(TAVIKO_LAYERS base platform screen command rotation run check testing)
