# Read by ctest in the browser build: the tests that need what node has not are labelled
# "web-skip" and a label naming the reason; scripts/web --test lists them and runs the rest.
set(MT_WEB_SKIPS
  "needs-the-native-executable|PublishedClasses.TheRealProgramKnowsEveryClassOnTheList"
  "needs-child-processes|IncludeRules.AHeaderFromAboveIsNotFound"
  "needs-a-gpu-context|GamePictures.MenuShowsTheStartControlWhereTheLayoutPutsIt"
  "needs-a-gpu-context|GamePictures.MatchShowsTheTimerAndThePlayersAnimalInTheMiddle"
  "needs-a-gpu-context|RenderCost.DrawCallsDoNotGrowWithTheNumberOfVillagers"
  "needs-a-gpu-context|RenderLook.FadedMaterialShowsWhatStandsBehindIt"
  "needs-a-gpu-context|RenderLook.TheSceneShowsWhereverTheUiDoesNotHideIt"
  "needs-a-gpu-context|RenderLook.AFadedBuildingKeepsItsEdges"
  "needs-a-gpu-context|RenderLook.ABittenBuildingsCracksGrowWithItsDamage"
  # node's file system lets writes go on into a deleted folder and has no file size limit
  "needs-a-real-disk|ProfileStore.FailedSaveKeepsWritesForTheNextSaveAndLosesNothingSaved"
  "needs-a-real-disk|ProfileStore.ProfileThatCannotBeCreatedLeavesNoFileBehind"
  "needs-a-real-disk|ProfileStore.SaveOnAFullDiskSaysWhyAndKeepsTheValue"
  # node's file system takes no locks; in the browser a second tab is refused through Web Locks
  "needs-os-file-locks|ProfileStore.OneProfileIsOpenInOneStoreAtATime")
foreach(entry IN LISTS MT_WEB_SKIPS)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 reason)
  list(GET parts 1 test)
  set_tests_properties("${test}" PROPERTIES LABELS "web-skip;${reason}")
endforeach()
