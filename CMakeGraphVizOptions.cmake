# `cmake --graphviz=FILE` on this project draws the engine's layers and the game above them only.
set(GRAPHVIZ_GRAPH_NAME "Quillmere layers")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "quillmere_warnings" "_tests$" "^quillmere_test_" "^quillmere_game_test_" "^bench_")
