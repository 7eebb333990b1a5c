// Opened from a file, the page cannot start its workers (browsers refuse
// them to such pages, and most refuse it its modules too): this script, the
// one classic script of the page, says so at once and how to serve it, and
// says it again whatever the user does next (a pick, a drop, a click on
// "Convert again"), so that nothing starts that could not end.
"use strict";

(() => {
  if (location.protocol !== "file:") return;
  const bilan = document.getElementById("bilan");
  const texte = document.getElementById("bilan-texte");
  // On Windows the path reads /C:/..., which the command takes without its
  // first slash.
  const dossier = decodeURIComponent(location.pathname.replace(/\/[^/]*$/, "/")).replace(/^\/([A-Za-z]:)/, "$1");
  function ditQuoiFaire() {
    bilan.hidden = false;
    bilan.className = "echoue";
    document.getElementById("progres").hidden = true;
    texte.textContent =
      "This page was opened from a file, and browsers do not let such a page run the converter. " +
      "Serve its folder and open it from there:";
    // The command as code, each word kept whole.
    const commande = document.createElement("code");
    commande.className = "commande";
    const mots = ["python3", "-m", "http.server", "--bind", "127.0.0.1", "-d", `'${dossier}'`, "8000"];
    mots.forEach((mot, i) => {
      const span = document.createElement("span");
      span.textContent = mot;
      commande.append(...(i > 0 ? [" ", span] : [span]));
    });
    texte.append(" ", commande, " then open http://127.0.0.1:8000/");
    document.body.dataset.etat = "fichier";
  }
  ditQuoiFaire();
  for (const id of ["fichier", "dossier", "ajout", "ajout-dossier", "convertir"]) {
    const element = document.getElementById(id);
    if (element) element.disabled = true;
  }
  // Whatever reaches the page is stopped before any other script sees it,
  // and the words said again, in sight.
  const arrete = (event) => {
    event.preventDefault();
    event.stopImmediatePropagation();
    ditQuoiFaire();
    bilan.scrollIntoView({ block: "nearest" });
  };
  for (const type of ["drop", "change", "submit"]) window.addEventListener(type, arrete, true);
  window.addEventListener(
    "click",
    (event) => {
      if (event.target.closest && event.target.closest("button, input[type=file], label")) arrete(event);
    },
    true,
  );
  window.addEventListener("dragover", (event) => event.preventDefault(), true);
})();
