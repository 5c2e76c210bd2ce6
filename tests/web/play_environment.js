// The plays' settings (WEB_PLAY_SEED, WEB_PLAY_FIRST_SEED, WEB_PLAY_EVENTS) reach the program's
// getenv from node's environment.
Module['preRun'] = [function () {
  for (const name in process.env) {
    if (name.startsWith('WEB_PLAY_')) ENV[name] = process.env[name];
  }
}];
