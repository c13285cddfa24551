// Tests run by node see the folders of the environment they were started in (their scratch
// folder above all), as the native tests do.
Module["preRun"] = (Module["preRun"] || []).concat(function () {
  ["TEST_TMPDIR", "TMPDIR", "HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"].forEach(function (name) {
    if (process.env[name]) ENV[name] = process.env[name];
  });
});
