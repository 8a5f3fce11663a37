#!/usr/bin/env bash
# The web page: "web.sh build [DIR]" compiles it with Debian's Emscripten into DIR
# (default build-web; the page is DIR/site, static files any web server can host);
# "web.sh serve [DIR] [PORT]" serves DIR/site on 127.0.0.1 (default port 8080).
set -euo pipefail
cd "$(dirname "$0")/.."
command=${1:-}
dir=${2:-build-web}

case "$command" in
  build)
    # Debian's Emscripten finds its JavaScript parser among the system's node modules.
    export NODE_PATH=/usr/share/nodejs
    # Debian ships Emscripten's system libraries built, in a cache that only root may
    # lock; anyone else gets a cache in the build folder, filled (once, offline) from the
    # sources Debian ships beside it.
    if [ ! -w /usr/share/emscripten/cache ]; then
      export EM_CACHE=${EM_CACHE:-$PWD/$dir/emcache}
      echo "web.sh: Emscripten's libraries are compiled into $EM_CACHE on the first build"
    fi
    mkdir -p "$dir"
    emcmake cmake -S web -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$dir" -j"${WEB_JOBS:-8}"
    echo "web.sh: the page is in $dir/site"
    ;;
  serve)
    port=${3:-8080}
    [ -f "$dir/site/index.html" ] || { echo "web.sh: no page in $dir/site: run scripts/web.sh build first" >&2; exit 1; }
    echo "web.sh: serving http://127.0.0.1:$port/"
    exec python3 -m http.server --bind 127.0.0.1 --directory "$dir/site" "$port"
    ;;
  *)
    echo "usage: scripts/web.sh build [DIR] | serve [DIR] [PORT]" >&2
    exit 2
    ;;
esac
