// The linter's rules for the web page and for its checks in browser/: the
// recommended set, with the globals each kind of file runs with. Run from
// the repository's root:
//   web/node_modules/.bin/eslint -c web/eslint.config.js web browser
// or from web/ (npm run lint), which checks web/ alone.
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["**/node_modules/**", "**/build*/**"] },
  js.configs.recommended,
  {
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "no-unused-vars": ["error", { args: "after-used", caughtErrors: "none" }],
      eqeqeq: ["error", "always"],
      "no-var": "error",
      "prefer-const": "error",
    },
  },
  // The page's own modules.
  {
    files: ["**/web/**/*.js", "*.js"],
    ignores: [
      "**/eslint.config.js",
      "**/fichier.js",
      "**/convertisseur.js",
      "**/zippeur.js",
      "**/batisseur.js",
      "**/sw.js",
    ],
    languageOptions: { sourceType: "module", globals: { ...globals.browser } },
  },
  // The script that runs first, a classic one: a page opened from a file
  // loads no module.
  {
    files: ["**/fichier.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.browser } },
  },
  // The workers, classic scripts that import theirs.
  {
    files: ["**/convertisseur.js", "**/zippeur.js", "**/batisseur.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.worker } },
  },
  {
    files: ["**/sw.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.serviceworker } },
  },
  {
    files: ["**/eslint.config.js"],
    languageOptions: { sourceType: "module", globals: { ...globals.node } },
  },
  // The checks: Node.js scripts, whose functions passed to the page run in
  // the browser.
  {
    files: ["**/*.mjs"],
    languageOptions: { sourceType: "module", globals: { ...globals.node, ...globals.browser } },
  },
];
