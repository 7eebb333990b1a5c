// The web page's checks in headless Chromium, one file a concern under
// web/, each check from a fresh page in a fresh browser context (and so a
// fresh store), reported on a line of its own, so that one failure does not
// hide the others. Serves the built page from 127.0.0.1, gives it guides as
// a user would (picked, dropped, a folder of them), and compares what it
// makes with what the native binaries beside PAGESMITH make of the same
// guides, byte for byte; with GUIDES_FOLDER, every guide of it too.
//
//   node web-checks.mjs WEB_FOLDER PAGESMITH OUT_FOLDER [GUIDES_FOLDER] [--only=NAME_PART]
//
// OUT_FOLDER receives the screenshots of the tool (web.png at 1280 px,
// web-390.png, web-dark.png, web-dark-390.png) and one of each failed
// check; --only runs the checks whose name holds NAME_PART. A check may give
// figures (its longest task), printed beside its name. Closes with
// "N passed, N failed" and the name of each check that failed, and exits
// non-zero when one did.
import "./web/conversion.mjs";
import "./web/preview.mjs";
import "./web/history.mjs";
import "./web/list.mjs";
import "./web/search.mjs";
import "./web/sets.mjs";
import "./web/kept.mjs";
import "./web/zip.mjs";
import "./web/layout.mjs";
import "./web/large.mjs";
import "./web/archive.mjs";
import "./web/offline.mjs";
import { runChecks } from "./web/harness.mjs";

await runChecks();
