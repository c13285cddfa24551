# cmake -DPAGE=DIR -DSOURCE=web -P WebStamp.cmake: writes DIR/sw.js from SOURCE/sw.js with the
# build's stamp, a digest of everything the page downloads, so that a new build is a new worker.
set(digests)
foreach(file munchtown.wasm munchtown.js munchtown.data index.html page.js manifest.webmanifest)
  file(SHA256 ${PAGE}/${file} digest)
  string(APPEND digests ${digest})
endforeach()
string(SHA256 stamp "${digests}")
string(SUBSTRING ${stamp} 0 16 MT_BUILD_STAMP)
configure_file(${SOURCE}/sw.js ${PAGE}/sw.js @ONLY)
