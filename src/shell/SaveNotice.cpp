#include "shell/SaveNotice.h"

#include "platform/core/Runtime.h"
#include "platform/inspect/Inspect.h"

void SaveNotice::update() {
  if (told) return;
  std::string why = mt::Runtime::current().prefs().saveError();
  if (why.empty()) return;
  told = true;
  startRoutine(Show(std::move(why)));
}

mt::Routine SaveNotice::Show(std::string why) {
  if (mt::Text* text = label.get()) text->text = "Progress not saved: " + why;
  mt::setActive(box, true);
  co_await mt::seconds(showSeconds);
  mt::setActive(box, false);
}

const mt::inspect::ClassInfo& SaveNotice::describe() {
  static const mt::inspect::ClassInfo info = mt::inspect::ClassBuilder<SaveNotice>("SaveNotice")
                                                 .field("box", &SaveNotice::box)
                                                 .field("label", &SaveNotice::label)
                                                 .field("showSeconds", &SaveNotice::showSeconds)
                                                 .staticField("told", &SaveNotice::told)
                                                 .build();
  return info;
}
