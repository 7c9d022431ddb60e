# The folders of the translated title (title/<folder>/), in their order: a file includes
# headers of its own folder and of folders before it in this list, never of one after it
# (docs/ARCHITECTURE.md, "The title's folders"). A new folder is added here, in its place.
set(HVN_TITLE_FOLDERS
  libs
  math
  state
  core
  physics
  animation
  camera
  platform
  script
  audio
  main
  components
  session
  damage
  hud
  effects
  scene
  world
  members
  characters
  hero
  powers
  frontend
  video
  init)
