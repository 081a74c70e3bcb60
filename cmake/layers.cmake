# Which part of src/ may include which. Each row: a folder (or file) of src/
# and its layer; a file may include the headers of its own folder and of the
# folders on lower layers, nothing above and nothing beside it. Options:
#   inner       only src/platform may include it (the systems' own code)
#   also:F,...  folders of the same layer it may include as well
# The folder of a path is its longest row. A new library is one row here
# (and a paragraph in the README's layout).
set(ZEB_LAYERS
  "util             0"
  "platform/ports   1"
  "platform/posix   2 inner"
  "platform/win32   2 inner"
  "platform/bsd     2 inner"
  "dsp              3"
  "spectrum         3"
  "wav              3"
  "audio            4"
  "ptt              4"
  "store            4"
  "settings         5"
  "log              5"
  "radio            6"
  "network          6"
  "contest          6"
  "band             6"
  "app/model        7"
  "platform/window  8"
  "app/ui           8 also:platform/window"
  "main.cpp         9"
  "cli              9"
)
