# tw_embed_file(<input> <symbol> <stem> RAW|ZLIB): generate <stem>.cpp holding the bytes of
# <input> as `extern const unsigned char <symbol>[]` and `<symbol>Size`, optionally
# zlib-compressed (then `<symbol>RawSize` gives the uncompressed size).
set(TW_EMBEDDED_SOURCES "")
function(tw_embed_file input symbol stem mode)
  set(out ${CMAKE_BINARY_DIR}/generated/${stem}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${TW_EMBED_COMMAND} ${mode} ${CMAKE_SOURCE_DIR}/${input} ${symbol} ${out}
    DEPENDS ${TW_EMBED_DEPENDS} ${CMAKE_SOURCE_DIR}/${input}
    COMMENT "Embedding ${input}")
  set(TW_EMBEDDED_SOURCES ${TW_EMBEDDED_SOURCES} ${out} PARENT_SCOPE)
endfunction()
