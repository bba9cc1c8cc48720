# Shared by scripts/web and its parts: where things live and how to reach root.
# QUILLMERE_WEB_CACHE holds the Debian sources, their builds and the static prefix, outside the checkout.
web_cache="${QUILLMERE_WEB_CACHE:-$HOME/.cache/quillmere-web}"
web_prefix="$web_cache/prefix"
web_jobs="${QUILLMERE_WEB_JOBS:-4}"
# The game's build folder; the site is its site/ folder.
web_build="${QUILLMERE_WEB_BUILD:-build/web}"

# Debian's node modules, for emcc's optimiser when the node on PATH is not Debian's own.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else echo "scripts/web: need root or sudo for: $*" >&2; exit 1
  fi
}

log() { echo "scripts/web: $*"; }
