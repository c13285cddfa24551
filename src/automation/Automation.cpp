/*
 * Drives a running game by text: each line is one JSON command, and each gets one JSON answer.
 * Driver::handle parses the line, dispatch finds its row in kCommands, and that row calls an Impl
 * method, which reads its arguments through the need helpers and acts on the shared mt::Runtime. A
 * step that cannot go on throws Refused, which handle turns into an "ok":false answer, so a bad
 * line does not end the session. Game fields pass through toJson on the way out and fromJson on
 * the way in. The advance, frames and wait commands run their frames through Driver::runFrame and
 * stop early once quit_ is set. Finger state and the autoplay bot outlive the command that set
 * them.
 */
#include "automation/Automation.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "automation/StatsReport.h"
#include "platform/audio/Audio.h"
#include "platform/core/Runtime.h"
#include "platform/input/Touch.h"
#include "platform/inspect/Inspect.h"
#include "platform/ui/Ui.h"

namespace automation {

using mt::inspect::Kind;
using mt::inspect::Value;
using nlohmann::json;

namespace {

/// A refused command: answered as {"ok":false,"error":...}.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn lets functions with a result, such as fromJson, instance and dispatch, end in a
// call to this without a return statement after it.
[[noreturn]] void refuse(const std::string& why) {
  throw Refused(why);
}

/// A number as a message shows it.
std::string shown(double x) {
  // Seven significant digits keep even the longest double short: a value like -1.797693e+308 takes
  // 14 characters, well within the buffer.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", x);
  return buf;
}

/// A whole number in [lo, hi]; anything else is refused with the range, never wrapped into it.
int64_t wholeIn(const json& v, const std::string& what, int64_t lo, int64_t hi) {
  // A lambda, so that the message is put together only when a check fails.
  auto range = [&] {
    return what + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  };
  // JSON numbers written with a fraction or an exponent are parsed as reals, so 3.0 is refused
  // here as well as 3.5.
  if (!v.is_number_integer()) refuse(range());
  // This has to come before the signed read. 18446744073709551615 is stored unsigned and would
  // read as -1, which lies inside INT_MIN to INT_MAX and would be accepted. The cast of hi means
  // that hi must not be negative.
  if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(hi)) refuse(range());
  int64_t n = v.get<int64_t>();
  if (n < lo || n > hi) refuse(range());
  return n;
}

/// A number a game field can hold: finite and within a 32-bit real's range.
float real(const json& v, const std::string& what) {
  if (!v.is_number()) refuse(what + " must be a number");
  double x = v.get<double>();
  // The test is written as "not within" so that a NaN, for which every comparison is false, is
  // refused too. A value such as 1e300 must stop here because converting a double beyond the float
  // range is undefined.
  if (!(std::abs(x) <= FLT_MAX))
    refuse(what + " must be a finite number within " + shown(-FLT_MAX) + " to " + shown(FLT_MAX));
  return float(x);
}

constexpr int64_t kMostFinger = 9;  // fingers are numbered 0 to 9

/// How deeply a command line may nest arrays and objects; no command needs more than a few
/// levels, and comparing or printing a value walks it recursively.
constexpr int kMostNesting = 32;

/// A command line as JSON, refused when it nests deeper than kMostNesting.
json parseLine(const std::string& line) {
  // The parser calls back while it reads, so a line that nests too deeply is dropped before its
  // value is built. The outermost bracket has depth 0, so 32 levels (depths 0 to 31) pass and the
  // 33rd is refused. The Refused thrown in the callback travels out through the parser to handle.
  return json::parse(line, [](int depth, json::parse_event_t event, const json&) {
    bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (opens && depth >= kMostNesting)
      refuse("the line nests arrays and objects more than " + std::to_string(kMostNesting) + " deep");
    return true;
  });
}

/// Reals read from game fields are 32-bit: print them as such (0.3, not 0.30000001192092896).
double tidy(double r) {
  // JSON has no way to write infinity or NaN, so both are shown as 0.
  if (!std::isfinite(r)) return 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", r);
  // Reading the short text back gives the double nearest to it, which then prints short: 0.3f
  // widens to 0.30000001192092896, becomes the text "0.3" and returns as 0.3.
  return std::strtod(buf, nullptr);
}

// Adds what a UI component shows to `out` in place; a component of another type adds nothing. When
// several parts of one object are passed in turn, a later one overwrites keys they share, such as
// "color" of a Text and an Image.
json uiExtras(const mt::Component* c, json& out) {
  if (auto* t = dynamic_cast<const mt::Text*>(c)) {
    out["text"] = t->text;
    out["color"] = {tidy(t->color.r), tidy(t->color.g), tidy(t->color.b), tidy(t->color.a)};
  } else if (auto* i = dynamic_cast<const mt::Image*>(c)) {
    out["fill"] = tidy(i->fillAmount);
    out["color"] = {tidy(i->color.r), tidy(i->color.g), tidy(i->color.b), tidy(i->color.a)};
  } else if (auto* b = dynamic_cast<const mt::Button*>(c)) {
    out["interactable"] = b->interactable;
  } else if (auto* f = dynamic_cast<const mt::InputField*>(c)) {
    out["text"] = f->text;
  }
  return out;
}

// Turns a field's value into JSON, calling itself for the elements of a list. Reals, colours and
// vectors are rounded by tidy, so a value read here can differ from the stored one after the
// seventh digit.
json toJson(const Value& v) {
  switch (v.kind()) {
    case Kind::Null:
      return nullptr;
    case Kind::Int:
      return v.asInt();
    case Kind::Real:
      return tidy(v.asReal());
    case Kind::Bool:
      return v.asBool();
    case Kind::String:
      return v.asString();
    case Kind::Color: {
      mt::Color c = v.asColor();
      return {tidy(c.r), tidy(c.g), tidy(c.b), tidy(c.a)};
    }
    case Kind::Vector: {
      mt::Vec3 p = v.asVector();
      return {tidy(p.x), tidy(p.y), tidy(p.z)};
    }
    case Kind::List: {
      json a = json::array();
      for (const Value& x : v.asList()) a.push_back(toJson(x));
      return a;
    }
    case Kind::Reference: {
      // The object is dereferenced at once, so a Reference value must carry one; an absent
      // reference is Kind::Null and has been answered above. The component may be null, which
      // means that the field refers to the object itself.
      auto [object, component] = v.asReference();
      json r = {{"name", object->name},
                {"id", object->id()},
                {"active", object->activeSelf()},
                {"activeInHierarchy", object->activeInHierarchy()}};
      if (component) {
        uiExtras(component, r);
      } else {
        // A plain object reference: show what its UI parts say.
        for (auto& c : object->components()) uiExtras(c.get(), r);
      }
      return r;
    }
  }
  return nullptr;
}

/// Reads a JSON value as the kind the field holds now.
Value fromJson(const json& j, const Value& like, const std::string& field) {
  // Checks the type of one array element, then its range. The index in the message tells the
  // sender which component is wrong, as in "field Manager.x[2]".
  auto numberAt = [&](const json& a, size_t i) -> float {
    if (!a[i].is_number()) refuse("field " + field + ": expected numbers in the array");
    return real(a[i], "field " + field + "[" + std::to_string(i) + "]");
  };
  // The kind of the present value decides what is accepted, not the look of the JSON. An Int field
  // refuses 30.0, while a Real field takes both 30 and 30.5.
  switch (like.kind()) {
    case Kind::Int:
      if (!j.is_number_integer()) refuse("field " + field + " holds a whole number");
      return Value::ofInt(wholeIn(j, "field " + field, INT_MIN, INT_MAX));
    case Kind::Real:
      if (!j.is_number()) refuse("field " + field + " holds a number");
      return Value::ofReal(real(j, "field " + field));
    case Kind::Bool:
      if (!j.is_boolean()) refuse("field " + field + " holds a boolean");
      return Value::ofBool(j.get<bool>());
    case Kind::String:
      if (!j.is_string()) refuse("field " + field + " holds a string");
      return Value::ofString(j.get<std::string>());
    case Kind::Color:
      if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        refuse("field " + field + " holds a colour [r, g, b, a]");
      // Three numbers give an opaque colour: [1, 0, 0] is read as [1, 0, 0, 1].
      return Value::ofColor(
          {numberAt(j, 0), numberAt(j, 1), numberAt(j, 2), j.size() == 4 ? numberAt(j, 3) : 1.f});
    case Kind::Vector:
      if (!j.is_array() || j.size() != 3) refuse("field " + field + " holds a vector [x, y, z]");
      return Value::ofVector({numberAt(j, 0), numberAt(j, 1), numberAt(j, 2)});
    case Kind::List: {
      if (!j.is_array()) refuse("field " + field + " holds a list");
      // The first element stands for the kind of the whole list. An empty list gives a null Value
      // here, and the loop below then goes by the JSON type of each new element, so [1, 2.5]
      // becomes an Int and a Real.
      Value element = like.asList().empty() ? Value{} : like.asList()[0];
      std::vector<Value> out;
      for (const json& e : j) {
        if (element.isNull()) {
          // An empty list: take numbers, booleans and strings as they come.
          if (e.is_number_integer())
            out.push_back(Value::ofInt(wholeIn(e, "field " + field, INT_MIN, INT_MAX)));
          else if (e.is_number())
            out.push_back(Value::ofReal(real(e, "field " + field)));
          else if (e.is_boolean())
            out.push_back(Value::ofBool(e.get<bool>()));
          else if (e.is_string())
            out.push_back(Value::ofString(e.get<std::string>()));
          else
            refuse("field " + field + ": list elements must be plain values");
        } else {
          // Each element is checked by the same rules as a single field, so a list of vectors
          // needs three numbers in every element.
          out.push_back(fromJson(e, element, field));
        }
      }
      return Value::ofList(std::move(out));
    }
    case Kind::Null:
    case Kind::Reference:
      break;
  }
  // Reached for a field that holds null now as well as for one that refers to something: in
  // neither case is there a kind of plain value to read the JSON as.
  refuse("field " + field + " is a reference and cannot be set");
}

// Returns a reference into `cmd`, not a copy, so it must not outlive the command; the parsed line
// lives until dispatch returns. A key that is present with the value null counts as given and is
// left to the caller's type check.
const json& need(const json& cmd, const char* key) {
  if (!cmd.contains(key)) refuse(std::string("missing \"") + key + "\"");
  return cmd.at(key);
}
std::string needString(const json& cmd, const char* key) {
  const json& v = need(cmd, key);
  if (!v.is_string()) refuse(std::string("\"") + key + "\" must be a string");
  return v.get<std::string>();
}
// Checks only the type. Callers set the range themselves, as cmdAdvance and timeoutOf do.
double needNumber(const json& cmd, const char* key) {
  const json& v = need(cmd, key);
  if (!v.is_number()) refuse(std::string("\"") + key + "\" must be a number");
  return v.get<double>();
}

/// A number in [-limit, limit] (positions and pointer coordinates).
float needBounded(const json& v, const std::string& what, float limit) {
  if (!v.is_number()) refuse(what + " must be a number");
  double x = v.get<double>();
  // As in real, the negated comparison refuses NaN along with values that are too large. Both ends
  // are allowed.
  if (!(std::abs(x) <= limit)) refuse(what + " must lie in [" + shown(-limit) + ", " + shown(limit) + "]");
  return float(x);
}

constexpr float kMaxWorldUnits = 100000;  // far beyond any town

mt::Vec3 needVec3(const json& cmd, const char* key) {
  const json& v = need(cmd, key);
  // The shape is checked in full before an element is read, so the indexing below stays within the
  // array and a wrong type gets the message that shows the expected form.
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    refuse(std::string("\"") + key + "\" must be [x, y, z]");
  const std::string what = std::string("\"") + key + "\" components";
  return {needBounded(v[0], what, kMaxWorldUnits), needBounded(v[1], what, kMaxWorldUnits),
          needBounded(v[2], what, kMaxWorldUnits)};
}

}  // namespace

struct Driver::Impl {
  explicit Impl(Driver& d) : driver(d), rt(d.runtime_) {}
  Driver& driver;
  mt::Runtime& rt;

  json ok() { return json{{"ok", true}}; }

  // The answer of commands that run frames: the game time and frame count after the run, from
  // which a client can tell how far the game really got if it stopped early.
  json clock() {
    json a = ok();
    a["time"] = rt.time();
    a["frame"] = rt.frameCount();
    return a;
  }

  // Refuses a name the registry does not know, so that a misspelt class is told apart from a known
  // class that has no instance at the moment.
  const mt::inspect::ClassInfo& classNamed(const std::string& name) {
    const auto* info = mt::inspect::Registry::instance().find(name);
    if (!info) refuse("unknown behaviour class \"" + name + "\"");
    return *info;
  }

  /// The instance a command addresses: on the named object (or the object with the id), on the
  /// first object with the tag, or the first live one in creation order.
  mt::Behaviour* instance(const json& cmd, const std::string& cls, bool required) {
    // The object is looked up on its own first, so that "no such object" and "the object has no
    // such behaviour" give different errors. A name or id may be combined with a tag, and then
    // both must match.
    Selector on = selector(cmd);
    if (!on.name.empty() && !rt.scene().findObject(on.name)) refuse("no object named \"" + on.name + "\"");
    if (on.id && !rt.scene().findObjectById(on.id)) refuse(noObjectWithId(on.id));
    if (mt::Behaviour* b = firstInstance(on, cls)) return b;
    if (!required) return nullptr;
    // Only the first given of name, id and tag goes into the message, although the search used all
    // of them.
    std::string where = !on.name.empty()  ? " on object \"" + on.name + "\""
                        : on.id           ? " on object " + std::to_string(on.id)
                        : !on.tag.empty() ? " on an object tagged \"" + on.tag + "\""
                                          : "";
    refuse("no live " + cls + where);
  }

  json cmdAdvance(const json& cmd) {
    double s = needNumber(cmd, "seconds");
    if (s < 0) refuse("\"seconds\" must not be negative");
    const Limits& most = driver.limits_;
    // Two limits apply, and the message gives the tighter one. With limits of 3 seconds and 200
    // frames and a frame time of 0.01, a request for 2.5 seconds would need 250 frames and is
    // refused with "at most 2", since 200 frames last 2 seconds.
    if (!(s <= most.seconds) || s / driver.frameTime_ > double(most.frames))
      refuse("\"seconds\" must be at most " +
             shown(std::min(most.seconds, double(most.frames) * driver.frameTime_)) +
             " in one command (split longer runs)");
    runFor(s, [] { return false; });
    return clock();
  }

  /// Runs frames until `done` holds (asked before the first frame and after each one) or
  /// `seconds` have passed; says whether it held. The seconds are game seconds, and a paused
  /// frame counts its frame time although the game clock stands still in it, so every run ends
  /// after a bounded number of frames, paused or not.
  bool runFor(double seconds, const std::function<bool()>& done) {
    bool met = done();
    // The small amount taken off absorbs rounding: a remainder of about 1e-17 after the last due
    // frame would otherwise cost one more frame. It also makes a run of 0 seconds ask `done` once
    // and run no frame.
    for (double left = seconds - 1e-9; !met && left > 0 && !driver.quit_;) {
      // Pause state and clock are read before the frame because the frame itself may change them;
      // the charge below belongs to the state the frame began in.
      bool paused = rt.paused();
      double before = rt.time();
      driver.runFrame();
      left -= paused ? std::min(driver.frameTime_, mt::Runtime::kMaxFrameTime) : rt.time() - before;
      met = done();
    }
    return met;
  }

  json cmdFrames(const json& cmd) {
    // A count of 0 is allowed and just reports the clock. Unlike advance, this counts frames
    // whether or not the game clock moves in them.
    int64_t frames = wholeIn(need(cmd, "count"), "\"count\"", 0, driver.limits_.frames);
    for (int64_t i = 0; i < frames && !driver.quit_; ++i) driver.runFrame();
    return clock();
  }

  /// A press, a typed line or an operation asked for right after a load finds the new scene
  /// started, as a player's tap always does (it comes in a frame): otherwise the scene's first
  /// frame would set up the menu again over a match the press had already begun.
  void startScene() { rt.scene().runStarts(); }

  json cmdCall(const json& cmd) {
    std::string cls = needString(cmd, "behaviour");
    std::string op = needString(cmd, "op");
    const auto& info = classNamed(cls);
    const auto* operation = info.operation(op);
    // The names are checked before the scene is started, so a misspelt operation leaves the scene
    // as it was.
    if (!operation) refuse(cls + " has no operation \"" + op + "\"");
    startScene();
    // The instance is looked for only after startScene, since the starts may create or remove
    // behaviours. If the operation throws a standard exception, handle reports its text as the
    // error.
    operation->call(instance(cmd, cls, true));
    return ok();
  }

  // Finds the field a command names and leaves the class name in `cls`, which callers need
  // afterwards for the instance lookup and for their messages.
  const mt::inspect::Field& fieldOf(const json& cmd, std::string& cls) {
    cls = needString(cmd, "behaviour");
    std::string name = needString(cmd, "field");
    const auto* f = classNamed(cls).field(name);
    if (!f) refuse(cls + " has no field \"" + name + "\"");
    return *f;
  }

  json cmdGet(const json& cmd) {
    std::string cls;
    const auto& f = fieldOf(cmd, cls);
    // A static field belongs to no instance, so it can be read while no object of the class is
    // alive. An "object", "id" or "tag" in the command is then not looked at.
    mt::Behaviour* self = f.isStatic ? nullptr : instance(cmd, cls, true);
    json a = ok();
    a["value"] = toJson(f.get(self));
    return a;
  }

  json cmdSet(const json& cmd) {
    std::string cls;
    const auto& f = fieldOf(cmd, cls);
    if (!f.writable) refuse(cls + "." + f.name + " is not a plain value and cannot be set");
    mt::Behaviour* self = f.isStatic ? nullptr : instance(cmd, cls, true);
    // The present value is read first because its kind tells fromJson how to read the new one. The
    // joined name makes errors read like "field Manager._t holds a number".
    Value v = fromJson(need(cmd, "value"), f.get(self), cls + "." + f.name);
    if (!f.set(self, v)) refuse("value does not fit " + cls + "." + f.name);
    return ok();
  }

  json cmdList(const json& cmd) {
    std::string cls = needString(cmd, "behaviour");
    // Called only for its refusal: an unknown class is an error, whereas a known class without
    // live instances gives an empty list.
    classNamed(cls);
    json objects = json::array();
    for (mt::Behaviour* b : rt.scene().behaviours()) {
      if (!b || b->isBeingDestroyed() || !b->classInfo() || b->classInfo()->name != cls) continue;
      const mt::Object& o = b->object();
      objects.push_back(listed(o));
    }
    json a = ok();
    a["objects"] = objects;
    return a;
  }

  /// The object a command names by `key` (a name) or by "id".
  mt::Object& objectNamed(const json& cmd, const char* key) {
    // An id picks out one object even when several share a name. Giving both is refused, so that
    // neither silently wins over the other.
    if (cmd.contains("id")) {
      if (cmd.contains(key)) refuse(std::string("give \"") + key + "\" or \"id\", not both");
      uint64_t id = idOf(cmd);
      mt::Object* o = rt.scene().findObjectById(id);
      if (!o) refuse(noObjectWithId(id));
      return *o;
    }
    std::string name = needString(cmd, key);
    mt::Object* o = rt.scene().findObject(name);
    if (!o) refuse("no object named \"" + name + "\"");
    return *o;
  }

  json cmdObject(const json& cmd) {
    mt::Object& o = objectNamed(cmd, "name");
    const mt::Transform& t = o.transform();
    mt::Vec3 p = t.position(), s = t.lossyScale();
    mt::Quat q = t.rotation();
    json a = ok();
    a["name"] = o.name;
    a["id"] = o.id();
    a["tag"] = o.tag;
    a["active"] = o.activeSelf();
    a["activeInHierarchy"] = o.activeInHierarchy();
    a["position"] = {tidy(p.x), tidy(p.y), tidy(p.z)};
    // The order is x, y, z, w, the same that cmdMove reads, so a rotation reported here can be
    // sent back as it is.
    a["rotation"] = {tidy(q.x), tidy(q.y), tidy(q.z), tidy(q.w)};
    a["scale"] = {tidy(s.x), tidy(s.y), tidy(s.z)};
    return a;
  }

  json cmdMove(const json& cmd) {
    mt::Object& o = objectNamed(cmd, "name");
    o.transform().setPosition(needVec3(cmd, "position"));
    if (cmd.contains("rotation")) {
      const json& r = cmd["rotation"];
      if (!r.is_array() || r.size() != 4) refuse("\"rotation\" must be a quaternion [x, y, z, w]");
      for (const json& c : r)
        if (!c.is_number()) refuse("\"rotation\" must be a quaternion [x, y, z, w]");
      // The quaternion's constructor takes w first while the JSON has it last, hence r[3] in
      // front.
      mt::Quat q(real(r[3], "\"rotation\""), real(r[0], "\"rotation\""), real(r[1], "\"rotation\""),
                 real(r[2], "\"rotation\""));
      // Normalizing divides by the length, so a length near zero has to be refused first. Any
      // other length is accepted: [0, 0, 0, 2] is set as [0, 0, 0, 1].
      if (glm::length(q) < 1e-6f) refuse("\"rotation\" must not be the zero quaternion");
      o.transform().setRotation(glm::normalize(q));
    }
    return ok();
  }

  json cmdPointer(const json& cmd) {
    std::string action = needString(cmd, "action");
    // Both coordinates are needed for every action, "up" included, because the place of release
    // decides whether a press becomes a click.
    mt::Vec2 p{needBounded(need(cmd, "x"), "\"x\"", mt::Pointer::kMaxPx),
               needBounded(need(cmd, "y"), "\"y\"", mt::Pointer::kMaxPx)};
    return touchAnswer(action, fingerOf(cmd), p);
  }

  json cmdScreen(const json& cmd) {
    int64_t w = wholeIn(need(cmd, "width"), "\"width\"", 1, mt::Screen::kMaxPx);
    int64_t h = wholeIn(need(cmd, "height"), "\"height\"", 1, mt::Screen::kMaxPx);
    rt.screen().resize(double(w), double(h));
    return ok();
  }

  json cmdClick(const json& cmd) {
    mt::Object& o = objectNamed(cmd, "object");
    auto* button = o.get<mt::Button>();
    // These checks stand in for what a tap would need, as click() is called directly, without a
    // pointer position or a hit test. Each failed condition has its own message.
    if (!button) refuse("object \"" + o.name + "\" is not a button");
    if (!o.activeInHierarchy()) refuse("button \"" + o.name + "\" is not shown");
    if (!button->interactable) refuse("button \"" + o.name + "\" is not interactable");
    startScene();
    button->click();
    return ok();
  }

  json cmdType(const json& cmd) {
    mt::Object& o = objectNamed(cmd, "object");
    auto* field = o.get<mt::InputField>();
    if (!field) refuse("object \"" + o.name + "\" is not a text input field");
    startScene();
    field->submit(needString(cmd, "text"));
    return ok();
  }

  json cmdPrefsGet(const json& cmd) {
    std::string key = needString(cmd, "key");
    std::string kind = needString(cmd, "kind");
    mt::PreferenceStore& store = rt.prefs();
    json a = ok();
    // The store has no existence test: a key is absent when two different defaults both come back.
    if (kind == "int") {
      // With no entry the two reads give INT_MIN and INT_MAX, and the answer is null. A stored
      // INT_MIN gives INT_MIN twice, so the second comparison fails and the number is reported.
      // One read alone could not tell these cases apart.
      int x = store.getInt(key, INT_MIN), y = store.getInt(key, INT_MAX);
      a["value"] = (x == INT_MIN && y == INT_MAX) ? json(nullptr) : json(x);
    } else if (kind == "string") {
      // The same test with two one-character defaults: a stored "\x01" comes back from both reads,
      // differs from the second default and so counts as present.
      std::string x = store.getString(key, std::string("\x01", 1)),
                  y = store.getString(key, std::string("\x02", 1));
      a["value"] = (x == "\x01" && y == "\x02") ? json(nullptr) : json(x);
    } else {
      refuse("\"kind\" must be int or string");
    }
    return a;
  }

  json cmdPrefsSet(const json& cmd) {
    std::string key = needString(cmd, "key");
    std::string kind = needString(cmd, "kind");
    const json& v = need(cmd, "value");
    if (kind == "int") {
      // Tested ahead of wholeIn for a clearer message: 2.5 is told that it must be a whole number
      // for this kind, while 3000000000 gets the allowed range.
      if (!v.is_number_integer()) refuse("\"value\" must be a whole number for kind int");
      rt.prefs().setInt(key, int(wholeIn(v, "\"value\" of kind int", INT_MIN, INT_MAX)));
    } else if (kind == "string") {
      if (!v.is_string()) refuse("\"value\" must be a string for kind string");
      rt.prefs().setString(key, v.get<std::string>());
    } else {
      refuse("\"kind\" must be int or string");
    }
    // The value stays in memory either way, as every write of the game does.
    if (!rt.prefs().save()) refuse("the value is kept for this run but not saved: " + rt.prefs().saveError());
    return ok();
  }

  json cmdLog() {
    json a = ok();
    mt::Log::Taken taken = rt.log().takeNew();
    a["lines"] = std::move(taken.lines);
    // Present only when lines were lost, so a client can take its absence to mean that "lines" is
    // complete since the last `log`.
    if (taken.dropped) a["dropped"] = taken.dropped;
    return a;
  }

  /// Every sound started since the previous `sounds`, as the mix heard it.
  json cmdSounds() {
    // Created as an array so that a quiet stretch answers [] and not null.
    json list = json::array();
    for (const auto& p : rt.service<mt::AudioSystem>().takePending())
      list.push_back(
          {{"clip", p.clip}, {"source", p.source}, {"volume", tidy(p.volume)}, {"pan", tidy(p.pan)}});
    json a = ok();
    a["sounds"] = list;
    return a;
  }

  json cmdLoad(const json& cmd) {
    const json& i = need(cmd, "index");
    if (!i.is_number_integer()) refuse("\"index\" must be a whole number");
    int index = int(wholeIn(i, "\"index\"", INT_MIN, INT_MAX));
    // Checked before loadNow, so an index without a builder leaves the current scene in place.
    if (!rt.scenes().hasBuilder(index)) refuse("no scene with build index " + std::to_string(index));
    rt.scenes().loadNow(rt.scene(), index);
    return ok();
  }

  json cmdScreenshot(const json& cmd) {
    std::string path = needString(cmd, "path");
    if (!driver.screenshot_) refuse("screenshots need the window build (this one has no renderer)");
    std::string error;
    if (!driver.screenshot_(rt, path, error)) refuse("screenshot failed: " + error);
    return ok();
  }

  json cmdUi() {
    if (!driver.uiReport_) refuse("the UI listing needs the window build (this one has no fonts to measure)");
    json a = ok();
    // Held in a variable because items() only refers to the JSON it walks; a temporary in the loop
    // header would be gone before the first step.
    json report = driver.uiReport_(rt);
    for (auto& [key, value] : report.items()) a[key] = value;
    return a;
  }

  json cmdAutoplay(const json& cmd) {
    const json& on = need(cmd, "on");
    if (!on.is_boolean()) refuse("\"on\" must be true or false");
    if (!on.get<bool>()) {
      driver.autoplay_ = nullptr;
    } else {
      if (!driver.autoplayFactory_) refuse("this build has no autoplay bot");
      // Each "on" asks the factory for a new bot, even if one is running already, and the old one
      // is replaced. Turning it off needs no factory, so that works in every build.
      driver.autoplay_ = driver.autoplayFactory_(rt);
    }
    return ok();
  }

  // ---- Objects by id, fingers, find and wait ----

  /// Which object a behaviour command is aimed at: by "object" (a name) or "id", and "tag".
  struct Selector {
    // An empty string means no restriction, so "object":"" behaves as if the key were missing.
    std::string name, tag;
    uint64_t id = 0;  ///< 0: any
  };

  static std::string noObjectWithId(uint64_t id) {
    return "no object with id " + std::to_string(id) + " (it was destroyed, or never existed)";
  }

  static uint64_t idOf(const json& cmd) {
    const json& v = need(cmd, "id");
    // Zero is kept out because Selector uses it for "any". An unsigned number above the signed
    // 64-bit range turns negative in this read and is refused as well.
    if (!v.is_number_integer() || v.get<int64_t>() < 1) refuse("\"id\" must be a whole number, 1 or more");
    return v.get<uint64_t>();
  }

  static Selector selector(const json& cmd) {
    Selector on;
    if (cmd.contains("object") && cmd.contains("id")) refuse("give \"object\" or \"id\", not both");
    if (cmd.contains("object")) on.name = needString(cmd, "object");
    if (cmd.contains("id")) on.id = idOf(cmd);
    if (cmd.contains("tag")) on.tag = needString(cmd, "tag");
    return on;
  }

  // Returns the first live behaviour of the class that passes every given filter, or null. It
  // walks the scene's whole list and keeps nothing between calls, which lets cmdWait call it again
  // after each frame without holding a pointer to something destroyed.
  mt::Behaviour* firstInstance(const Selector& on, const std::string& cls) {
    for (mt::Behaviour* b : rt.scene().behaviours()) {
      if (!b || b->isBeingDestroyed()) continue;
      const auto* info = b->classInfo();
      if (!info || info->name != cls) continue;
      const mt::Object& o = b->object();
      if (o.isBeingDestroyed()) continue;
      if (!on.name.empty() && o.name != on.name) continue;
      if (on.id && o.id() != on.id) continue;
      if (!on.tag.empty() && o.tag != on.tag) continue;
      return b;
    }
    return nullptr;
  }

  /// An object as `list` and `find` show it.
  static json listed(const mt::Object& o) {
    // Here "active" also takes the parents into account, whereas cmdObject uses that key for the
    // object's own flag. An active object under an inactive parent is false here and true there.
    return {{"name", o.name}, {"id", o.id()}, {"tag", o.tag}, {"active", o.activeInHierarchy()}};
  }
  static json named(const mt::Object& o) { return {{"name", o.name}, {"id", o.id()}}; }

  // Fingers go through the same rule as the window's (the first finger steers; a press on a shown
  // button is a click when let go over it).
  mt::Touch touch{rt.pointer()};

  static int64_t fingerOf(const json& cmd) {
    // Without "finger" the command means finger 0, so a client with a single pointer can leave it
    // out.
    return cmd.contains("finger") ? wholeIn(cmd["finger"], "\"finger\"", 0, kMostFinger) : 0;
  }

  json touchAnswer(const std::string& action, int64_t finger, mt::Vec2 p) {
    mt::Touch::ButtonAt buttonAt;
    // Without a buttonAt_ hook the function stays empty and is handed to Touch that way.
    if (driver.buttonAt_) buttonAt = [this](mt::Vec2 px) { return driver.buttonAt_(rt, px); };
    json a = ok();
    if (action == "down") {
      // Touch decides whether this finger is the one that steers. Any other finger is still
      // answered, with "primary" false, but its position is not used.
      bool primary = touch.fingerDown(finger);
      if (primary) touch.press(p, buttonAt);
      a["primary"] = primary;
      if (primary && touch.pressed()) a["pressed"] = named(touch.pressed()->object());
    } else if (action == "move") {
      bool primary = touch.fingerMove(finger);
      if (primary) touch.move(p);
      a["primary"] = primary;
    } else if (action == "up") {
      bool primary = touch.fingerUp(finger);
      // The release position is passed on with the hit test, and a null result means that no
      // button was clicked; "clicked" is then left out of the answer.
      mt::Button* clicked = primary ? touch.release(p, buttonAt) : nullptr;
      a["primary"] = primary;
      if (clicked) a["clicked"] = named(clicked->object());
    } else {
      refuse("\"action\" must be down, move or up");
    }
    return a;
  }

  json cmdFind(const json& cmd) {
    if (cmd.contains("name") && cmd.contains("contains")) refuse("give \"name\" or \"contains\", not both");
    std::string name = cmd.contains("name") ? needString(cmd, "name") : "";
    std::string part = cmd.contains("contains") ? needString(cmd, "contains") : "";
    std::string tag = cmd.contains("tag") ? needString(cmd, "tag") : "";
    std::string cls = cmd.contains("behaviour") ? needString(cmd, "behaviour") : "";
    // At least one filter must be given, so a bare find does not list the whole scene. An empty
    // "behaviour" counts as none, while the other three count as soon as the key is there.
    if (!cmd.contains("name") && !cmd.contains("contains") && !cmd.contains("tag") && cls.empty())
      refuse("find needs \"name\", \"contains\", \"tag\" or \"behaviour\"");
    if (!cls.empty()) classNamed(cls);
    // Looks only at the object's own components, not at those of its children.
    auto hasBehaviour = [&](const mt::Object& o) {
      for (const auto& c : o.components()) {
        auto* b = dynamic_cast<const mt::Behaviour*>(c.get());
        if (b && !b->isBeingDestroyed() && b->classInfo() && b->classInfo()->name == cls) return true;
      }
      return false;
    };
    json objects = json::array();
    for (const mt::Object* o : rt.scene().objects()) {
      if (!o || o->isBeingDestroyed()) continue;
      // Name and tag are tested by the presence of the key, so "tag":"" finds objects whose tag is
      // empty. An empty "contains" matches every name. The filters add up: an object must pass all
      // that were given.
      if (cmd.contains("name") && o->name != name) continue;
      if (!part.empty() && o->name.find(part) == std::string::npos) continue;
      if (cmd.contains("tag") && o->tag != tag) continue;
      if (!cls.empty() && !hasBehaviour(*o)) continue;
      objects.push_back(listed(*o));
    }
    json a = ok();
    a["objects"] = objects;
    return a;
  }

  /// What a field wait waits for: equal to a value, or above and/or below numbers.
  struct Condition {
    json equals;
    bool hasEquals = false;
    std::optional<double> above, below;
    bool holds(const json& v) const {
      // Compared as JSON after toJson has rounded the value, so a field holding 0.3f meets
      // "equals":0.3. Whole and real numbers compare by value, so 1 meets 1.0.
      if (hasEquals) return v == equals;
      if (!v.is_number()) return false;
      double x = v.get<double>();
      // Both bounds are exclusive, and a missing one always passes: with above 1 and below 5, a
      // value of 4.9 holds and 5 does not.
      return (!above || x > *above) && (!below || x < *below);
    }
  };

  static Condition conditionOf(const json& cmd) {
    Condition c;
    if (cmd.contains("equals")) {
      if (cmd.contains("above") || cmd.contains("below"))
        refuse("give \"equals\", or \"above\"/\"below\", not both");
      c.equals = cmd["equals"];
      c.hasEquals = true;
      return c;
    }
    if (cmd.contains("above")) c.above = needNumber(cmd, "above");
    if (cmd.contains("below")) c.below = needNumber(cmd, "below");
    if (!c.above && !c.below)
      refuse("wait needs \"equals\", \"above\" or \"below\" (or \"active\" for an object)");
    return c;
  }

  /// Seconds a wait may run: its "timeout", within what one command may ask of the game.
  double timeoutOf(const json& cmd) {
    double s = needNumber(cmd, "timeout");
    const Limits& most = driver.limits_;
    // The shorter of the two limits in seconds: at 1/60 second per frame, 200 frames last about
    // 3.33 seconds, so a limit of 3 seconds wins.
    double longest = std::min(most.seconds, double(most.frames) * driver.frameTime_);
    if (!(s >= 0 && s <= longest))
      refuse("\"timeout\" must be from 0 to " + shown(longest) +
             " seconds in one command (split longer waits)");
    return s;
  }

  /// Runs frames as `runFor` does until `met` holds; `met` also leaves the last value it saw in
  /// `value`.
  json waitFor(double seconds, const std::function<bool(json& value)>& met) {
    // runFor asks the condition before its first frame, so `value` is filled even when the timeout
    // is 0. Running out of time is no error: the answer is still ok, with "met" false and the last
    // value seen.
    json value;
    bool done = runFor(seconds, [&] { return met(value); });
    json a = clock();
    a["met"] = done;
    a["value"] = value;
    return a;
  }

  json cmdWait(const json& cmd) {
    if (cmd.contains("active")) return waitObject(cmd);
    std::string cls;
    const auto& f = fieldOf(cmd, cls);
    Condition want = conditionOf(cmd);
    Selector on = selector(cmd);
    double seconds = timeoutOf(cmd);
    mt::Behaviour* now = f.isStatic ? nullptr : firstInstance(on, cls);
    // The kind of a field can be read only from a static field or a live instance. If there is
    // none yet, the wait goes ahead, and a value that turns out not to be a number simply never
    // meets the bounds.
    if (!want.hasEquals && (f.isStatic || now)) {
      Kind k = f.get(now).kind();
      if (k != Kind::Int && k != Kind::Real)
        refuse(cls + "." + f.name + " is not a number: wait on it with \"equals\"");
    }
    // The instance is looked for again each frame: it may come and go while the wait runs.
    return waitFor(seconds, [&](json& value) {
      mt::Behaviour* self = f.isStatic ? nullptr : firstInstance(on, cls);
      value = f.isStatic || self ? toJson(f.get(self)) : json(nullptr);
      // The instance test matters for "equals":null: without it a missing instance, also shown as
      // null, would count as a field that holds null.
      return (f.isStatic || self) && want.holds(value);
    });
  }

  /// Waits for an object (by name or id) to be shown (`"active":true`), or to be hidden or gone.
  /// The value is whether it is shown, or null while there is no such object.
  json waitObject(const json& cmd) {
    const json& active = cmd["active"];
    if (!active.is_boolean()) refuse("\"active\" must be true or false");
    bool wantShown = active.get<bool>();
    Selector on = selector(cmd);
    if (on.name.empty() && !on.id) refuse("wait on \"active\" needs \"object\" or \"id\"");
    double seconds = timeoutOf(cmd);
    // The id found by the latest check. A name is looked up again every time and may lead to
    // another object later, so the answer says which one was seen last; 0 means none, and "id" is
    // then left out.
    uint64_t seen = 0;
    json a = waitFor(seconds, [&](json& value) {
      mt::Object* o = on.id ? rt.scene().findObjectById(on.id) : rt.scene().findObject(on.name);
      seen = o ? o->id() : 0;
      value = o ? json(o->activeInHierarchy()) : json(nullptr);
      // A missing object counts as hidden. Waiting for "active":false on a name that does not
      // exist is therefore met at once, with a null value, while waiting for true goes on until
      // the object appears or time runs out.
      return o ? o->activeInHierarchy() == wantShown : !wantShown;
    });
    if (seen) a["id"] = seen;
    return a;
  }

  json cmdStats(const json&) {
    json a = ok();
    // Merges the report's keys into the answer next to "ok".
    a.update(statsReport(driver.seed_));
    return a;
  }

  json cmdHello(const json&) {
    return {{"ok", true}, {"game", "Munch Town"}, {"version", MUNCHTOWN_VERSION}};
  }

  json cmdQuit(const json&) {
    // Only sets the flag, so this command still gets its answer. runSession then reads no further
    // line, and a driver that is kept in use runs no more frames.
    driver.quit_ = true;
    return ok();
  }

  // Defined after kCommands, which it searches; the table in turn needs the complete Impl for its
  // calls.
  json dispatch(const json& cmd);
};

namespace {

/// The protocol: each command once, with the step that answers it.
struct Command {
  CommandSpec info;
  // A plain function pointer, so rows can only use lambdas without captures. The Impl comes in
  // with each call, which lets one constant table serve every Driver.
  json (*run)(Driver::Impl& driver, const json& cmd);
};

// clang-format off
const Command kCommands[] = {
  {{"hello", R"({"cmd":"hello"})", "hello"}, [](Driver::Impl& d, const json& c) { return d.cmdHello(c); }},
  {{"advance", R"({"cmd":"advance","seconds":0.5})", "advance"}, [](Driver::Impl& d, const json& c) { return d.cmdAdvance(c); }},
  {{"frames", R"({"cmd":"frames","count":3})", "frames"}, [](Driver::Impl& d, const json& c) { return d.cmdFrames(c); }},
  {{"call", R"({"cmd":"call","behaviour":"Manager","op":"SaveName"})", "call"}, [](Driver::Impl& d, const json& c) { return d.cmdCall(c); }},
  {{"get", R"({"cmd":"get","behaviour":"Manager","field":"_t"})", "get"}, [](Driver::Impl& d, const json& c) { return d.cmdGet(c); }},
  {{"set", R"({"cmd":"set","behaviour":"Manager","field":"_t","value":30.5})", "set"}, [](Driver::Impl& d, const json& c) { return d.cmdSet(c); }},
  {{"list", R"({"cmd":"list","behaviour":"xpAnimal"})", "list"}, [](Driver::Impl& d, const json& c) { return d.cmdList(c); }},
  {{"find", R"({"cmd":"find","contains":"Player","tag":"Player"})", "find"}, [](Driver::Impl& d, const json& c) { return d.cmdFind(c); }},
  {{"object", R"({"cmd":"object","name":"Player"})", "object"}, [](Driver::Impl& d, const json& c) { return d.cmdObject(c); }},
  {{"move", R"({"cmd":"move","name":"Player","position":[1,0,2],"rotation":[0,0,0,1]})", "move"}, [](Driver::Impl& d, const json& c) { return d.cmdMove(c); }},
  {{"pointer", R"({"cmd":"pointer","action":"down","x":540,"y":400})", "pointer"}, [](Driver::Impl& d, const json& c) { return d.cmdPointer(c); }},
  {{"wait", R"({"cmd":"wait","behaviour":"Manager","field":"_timeStart","equals":true,"timeout":1})", "wait"}, [](Driver::Impl& d, const json& c) { return d.cmdWait(c); }},
  {{"screen", R"({"cmd":"screen","width":1920,"height":1080})", "screen"}, [](Driver::Impl& d, const json& c) { return d.cmdScreen(c); }},
  {{"click", R"({"cmd":"click","object":"StartButton"})", "click"}, [](Driver::Impl& d, const json& c) { return d.cmdClick(c); }},
  {{"type", R"({"cmd":"type","object":"NameField","text":"Bea"})", "type"}, [](Driver::Impl& d, const json& c) { return d.cmdType(c); }},
  {{"prefs.get", R"({"cmd":"prefs.get","key":"PlayerName","kind":"string"})", "prefs_get"}, [](Driver::Impl& d, const json& c) { return d.cmdPrefsGet(c); }},
  {{"prefs.set", R"({"cmd":"prefs.set","key":"coins","kind":"int","value":250})", "prefs_set"}, [](Driver::Impl& d, const json& c) { return d.cmdPrefsSet(c); }},
  {{"log", R"({"cmd":"log"})", "log"}, [](Driver::Impl& d, const json&) { return d.cmdLog(); }},
  {{"ui", R"({"cmd":"ui"})", "ui"}, [](Driver::Impl& d, const json&) { return d.cmdUi(); }},
  {{"stats", R"({"cmd":"stats"})", "stats"}, [](Driver::Impl& d, const json& c) { return d.cmdStats(c); }},
  {{"sounds", R"({"cmd":"sounds"})", "sounds"}, [](Driver::Impl& d, const json&) { return d.cmdSounds(); }},
  {{"load", R"({"cmd":"load","index":1})", "load"}, [](Driver::Impl& d, const json& c) { return d.cmdLoad(c); }},
  {{"screenshot", R"({"cmd":"screenshot","path":"/dev/null/never.png"})", "screenshot"}, [](Driver::Impl& d, const json& c) { return d.cmdScreenshot(c); }},
  {{"autoplay", R"({"cmd":"autoplay","on":false})", "autoplay"}, [](Driver::Impl& d, const json& c) { return d.cmdAutoplay(c); }},
  {{"quit", R"({"cmd":"quit"})", "quit"}, [](Driver::Impl& d, const json& c) { return d.cmdQuit(c); }},
};
// clang-format on

}  // namespace

std::span<const CommandSpec> commands() {
  // Copied once, on the first call, because the table mixes each spec with its function and a span
  // needs the specs side by side. Being static, the vector keeps the returned span valid after the
  // call.
  static const std::vector<CommandSpec> specs = [] {
    std::vector<CommandSpec> out;
    for (const Command& c : kCommands) out.push_back(c.info);
    return out;
  }();
  return specs;
}

json Driver::Impl::dispatch(const json& cmd) {
  // Checked first so that a line like [1, 2] is told the expected form and not merely that "cmd"
  // is missing.
  if (!cmd.is_object()) refuse("each line must be a JSON object with a \"cmd\"");
  std::string c = needString(cmd, "cmd");
  for (const Command& command : kCommands)
    if (command.info.name == c) return command.run(*this, cmd);
  refuse("unknown command \"" + c + "\"");
}

// Impl receives a Driver that is still being built and reads runtime_ from it at once, so runtime_
// must be initialised before impl_. The frame time has to be positive: cmdAdvance divides by it,
// and runFor uses it to count down paused frames, which would never end at 0.
Driver::Driver(mt::Runtime& runtime, double frameTime)
    : runtime_(runtime), frameTime_(frameTime), impl_(std::make_unique<Impl>(*this)) {}

// Defaulted here, where Impl is a complete type, as deleting impl_ requires.
Driver::~Driver() = default;

void Driver::runFrame() {
  // The bot acts before the frame, so the frame that follows already sees what it did.
  if (autoplay_) autoplay_();
  runtime_.frame(frameTime_);
}

std::string Driver::handle(const std::string& line) {
  json answer;
  try {
    // The handlers below run from the most specific type to the most general. parse_error is a
    // json::exception, and both that and Refused are std::exceptions, so a wider handler placed
    // earlier would swallow the more exact messages.
    answer = impl_->dispatch(parseLine(line));
  } catch (const json::parse_error&) {
    answer = {{"ok", false}, {"error", "not a JSON object: " + line.substr(0, 80)}};
  } catch (const Refused& r) {
    answer = {{"ok", false}, {"error", r.what()}};
  } catch (const json::exception& e) {
    answer = {{"ok", false}, {"error", std::string("bad value: ") + e.what()}};
  } catch (const std::exception& e) {
    // An operation that refused: still exactly one answer for the line.
    answer = {{"ok", false}, {"error", e.what()}};
  }
  // Printed without indentation, and line breaks inside strings are escaped, so the answer is
  // always a single line. Invalid UTF-8 is replaced instead of throwing; it can arise when the
  // 80-byte excerpt above cuts a character in two.
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

int runSession(std::istream& in, std::ostream& out, Driver& driver) {
  std::string line;
  // Quit is tested before reading, so a line that follows the quit command stays unread in the
  // stream. The end of the input ends the session in the same way.
  while (!driver.quitRequested() && std::getline(in, line)) {
    // getline strips only the line feed, so input with CRLF endings would otherwise keep a
    // carriage return, and a blank line would get an error as its answer.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;  // blank lines need no answer
    // Flushed after each answer because a client may wait for it before sending its next command;
    // a buffered answer would leave both sides waiting.
    out << driver.handle(line) << '\n' << std::flush;
  }
  return 0;
}

}  // namespace automation
