// The report's view, built from the run's index (data.js): the header, the
// summary, the glyph table with its filters and sorts, the inspector and
// the text. The pixels of a size and weight are in parts of their own
// (cells-N-SIZEpx-WEIGHT.js, text-N-SIZEpx-WEIGHT.js), loaded by a script
// tag when the view first needs them, so that a report of every size opens
// as fast as one of a few. The view's state lives in the URL fragment, so
// that a link shows the same view to someone else.
"use strict";

(function () {
  const D = window.GLYPHMERE_REPORT;
  const S = D.sources.length;
  const G = D.sizes.length;
  const B = D.weights.length;
  const C = D.characters ? D.characters.length : 0;
  const L = D.text ? D.text.lines.length : 0;
  const REF = D.reference;
  // The sheet's overlay colours and ink threshold, as the run passes them
  // (sheet/draw/compose.h).
  const P = D.palette;
  const ONLY_REFERENCE = P.only_reference;
  const ONLY_OTHER = P.only_other;
  const BOTH = P.both;
  const NEITHER = P.neither;
  // Coverage under INK where neither inks the pixel: the same, lighter.
  const FAINT_REFERENCE = P.faint_reference;
  const FAINT_OTHER = P.faint_other;
  const FAINT_BOTH = P.faint_both;
  const overlayColour = (r, o) => r >= INK && o >= INK ? BOTH : r >= INK ? ONLY_REFERENCE : o >= INK ? ONLY_OTHER
    : r > 0 && o > 0 ? FAINT_BOTH : r > 0 ? FAINT_REFERENCE : o > 0 ? FAINT_OTHER : NEITHER;
  const BACKGROUND = P.background;
  const INK = P.ink;
  const GLYPH_STATUSES = ["same", "shifted", "differs", "missing", "failed", "oversized", "reference"];
  const TEXT_STATUSES = ["moved", "advance", "composed"];

  const $ = (id) => document.getElementById(id);
  const hex = (cp) => "U+" + cp.toString(16).toUpperCase().padStart(4, "0");
  const el = (tag, props, children) => {
    const e = document.createElement(tag);
    if (props) for (const k in props) {
      if (k === "text") e.textContent = props[k];
      else if (k === "class") e.className = props[k];
      else if (k.startsWith("data-") || k.startsWith("aria-") || k === "role" || k === "for")
        e.setAttribute(k, props[k]);
      else e[k] = props[k];
    }
    if (children) for (const c of children) if (c != null) e.append(c);
    return e;
  };

  // ---- The data

  // The parts, by name: each a script that hands its object to
  // glyphmereReportPart, loaded once.
  const parts = new Map();
  window.glyphmereReportPart = (part) => {
    const name = part.kind === "cells" ? D.groups[part.group * B + part.band][4] : D.text.parts[part.group * B + part.band];
    const entry = parts.get(name);
    if (entry) entry.data = part;
  };
  function loadPart(name) {
    let entry = parts.get(name);
    if (!entry) {
      entry = {data: null};
      entry.promise = new Promise((resolve, reject) => {
        const script = document.createElement("script");
        script.src = name;
        script.onload = () => (entry.data ? resolve(entry.data) : reject(new Error(name)));
        script.onerror = () => reject(new Error(name));
        document.head.append(script);
      }).catch((error) => {
        console.error("The part " + name + " cannot be loaded");
        parts.delete(name);
        throw error;
      });
      parts.set(name, entry);
    }
    return entry.promise;
  }
  const loaded = (name) => (parts.has(name) ? parts.get(name).data : null);

  // The index holds each cell's status, diff_sum, iou and advance, a size
  // group and band an entry; a part's glyph row is [status, glyph, advance, left, top,
  // width, rows, ink, diff_pixels, diff_sum, iou, coverage in base64].
  const index = (g, b, c, s) => ((g * B + b) * C + c) * S + s;
  const statusOf = (i) => D.statuses[D.table[Math.floor(i / (C * S))][0].charCodeAt(i % (C * S)) - 48];
  const diffSumOf = (i) => D.table[Math.floor(i / (C * S))][1][i % (C * S)];
  const iouOf = (i) => D.table[Math.floor(i / (C * S))][2][i % (C * S)];
  const advanceOf = (i) => D.table[Math.floor(i / (C * S))][3][i % (C * S)];
  const cellsPart = (g, b) => D.groups[g * B + b][4];
  const glyphRow = (i) => loaded(cellsPart(Math.floor(i / (C * S * B)), Math.floor(i / (C * S)) % B)).rows[i % (C * S)];
  const decoded = new Map();
  function coverageOf(row, key) {
    let bytes = decoded.get(key);
    if (!bytes) {
      const text = atob(row);
      bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      decoded.set(key, bytes);
    }
    return bytes;
  }
  // A glyph's bitmap placed with its pen origin at (0, 0), y downward.
  function glyphImage(i) {
    const r = glyphRow(i);
    return {left: r[3], top: r[4], width: r[5], rows: r[6], advance: r[2],
            coverage: coverageOf(r[11], "g" + i), status: r[0]};
  }
  function textImage(part, i) {
    const r = part.images[i];
    return {left: r[0], top: r[1], width: r[2], rows: r[3],
            coverage: coverageOf(r[4], "t" + part.group + "-" + part.band + "-" + i)};
  }
  // Coverage of a placed image at (x, y) from its pen origin.
  function at(image, x, y) {
    const c = x - image.left, r = y + image.top;
    if (c < 0 || r < 0 || c >= image.width || r >= image.rows) return 0;
    return image.coverage[r * image.width + c];
  }
  const changeOf = (i) => (D.changes && D.changes.glyphs.length ? D.changes.glyphs[i] : "");

  // ---- The view's state, in the fragment

  const FILTERS = ["weight", "size", "source", "status", "change", "diff", "q", "sort", "mark"];
  let state = {};
  // A part of the link decoded: each run of %XX escapes that spells UTF-8,
  // and anything else (a bare "%", an escape of no character) kept as it is
  // written, since a link is typed and pasted by hand.
  function decodeLoose(text) {
    return text.replace(/(?:%[0-9A-Fa-f]{2})+/g, (run) => {
      try {
        return decodeURIComponent(run);
      } catch (e) {
        return run;
      }
    });
  }
  function readHash() {
    const s = {};
    const text = location.hash.replace(/^#/, "");
    for (const part of text.split("&")) {
      if (!part) continue;
      const eq = part.indexOf("=");
      const k = decodeLoose(eq < 0 ? part : part.slice(0, eq));
      const v = eq < 0 ? "" : decodeLoose(part.slice(eq + 1));
      s[k] = v;
    }
    return s;
  }
  function writeHash(s) {
    const parts = [];
    for (const k of FILTERS.concat(["cell"]))
      if (s[k]) parts.push(k + "=" + encodeURIComponent(s[k]).replace(/%2C/g, ","));
    const hash = parts.length ? "#" + parts.join("&") : " ";
    history.replaceState(null, "", hash === " " ? location.pathname + location.search : hash);
  }
  const list = (v) => (v ? v.split(",").filter((x) => x) : []);

  // ---- Header and summary

  function buildHeader() {
    const facts = $("facts");
    const add = (term, value) => facts.append(el("dt", {text: term}), el("dd", {}, [value]));
    for (let s = 0; s < S; s++) {
      const f = D.fonts[s];
      // A source of the command line may have no bold file; its files are named.
      add(D.sources[s] + (s === REF ? " (reference)" : ""),
          "regular " + f[0][0] + ", " + f[0][1] + (f[1] ? "; bold " + f[1][0] + ", " + f[1][1] : "") +
          (D.files ? " (" + D.files[s].join(", ") + ")" : ""));
    }
    add("Rendering", D.mode);
    add("Reference", D.sources[REF]);
    add("Program", "glyphmere-sheet " + D.version);
    add("Command", el("code", {text: D.command.join(" ")}));
    document.title = "Glyphmere report: " + D.sources.map((n, s) => n + " " + D.fonts[s][0][0]).join(", ");
    const legend = $("legend");
    legend.append("Cells as the dialog draws them (white advance box, gray glyph, blue outline); overlays (\u2206) against " +
                  D.sources[REF] + ", ink is coverage of " + INK + " or more: ");
    for (const [colour, text] of [[ONLY_REFERENCE, "only " + D.sources[REF]], [ONLY_OTHER, "only the other"],
                                  [BOTH, "both"], [NEITHER, "neither"], [FAINT_OTHER, "lighter: coverage under " + INK]])
      legend.append(el("span", {class: "swatch", style: "background: rgb(" + colour.join(",") + ")"}), " " + text + " ");
  }

  function link(count, params) {
    if (!count) return el("span", {class: "zero", text: "0"});
    const parts = [];
    for (const k in params) parts.push(k + "=" + encodeURIComponent(params[k]));
    return el("a", {href: "#" + parts.join("&"), class: "count", text: String(count)});
  }

  // Which source is closest to the reference, per weight: the summary's
  // line, and a chart of each source's mean diff_sum and marks moved by
  // size, a line a source, each point a link to that size's view.
  const SVG = "http://www.w3.org/2000/svg";
  function svg(tag, attributes, children) {
    const e = document.createElementNS(SVG, tag);
    for (const k in attributes) e.setAttribute(k, attributes[k]);
    if (children) for (const c of children) e.append(c);
    return e;
  }
  const SOURCE_COLOURS = ["#0072b2", "#d55e00", "#009e73", "#cc79a7", "#56b4e9", "#e69f00"];
  function chart(series, k, name, b) {
    const W = 360, H = 170, left = 48, right = 12, top = 12, bottom = 34;
    const n = D.sizes.length;
    let most = 0;
    for (const [, points] of series) for (const p of points) if (p[k] !== null) most = Math.max(most, p[k]);
    if (most === 0) most = 1;
    const x = (g) => left + (n === 1 ? (W - left - right) / 2 : g * (W - left - right) / (n - 1));
    const y = (v) => top + (H - top - bottom) * (1 - v / most);
    const parts = [
      svg("line", {x1: left, y1: y(0), x2: W - right, y2: y(0), stroke: "#888"}),
      svg("line", {x1: left, y1: top, x2: left, y2: y(0), stroke: "#888"}),
      svg("text", {x: left - 4, y: top + 4, "text-anchor": "end", "font-size": 10}, [k === 0 ? most.toFixed(2) : String(most)]),
      svg("text", {x: left - 4, y: y(0), "text-anchor": "end", "font-size": 10}, ["0"]),
      svg("text", {x: (left + W - right) / 2, y: H - 4, "text-anchor": "middle", "font-size": 11}, [name + " by size (px)"]),
    ];
    D.sizes.forEach((size, g) => parts.push(svg("text", {x: x(g), y: y(0) + 13, "text-anchor": "middle", "font-size": 10}, [String(size)])));
    for (const [s, points] of series) {
      const colour = SOURCE_COLOURS[s % SOURCE_COLOURS.length];
      const drawn = points.map((p, g) => [g, p[k]]).filter((p) => p[1] !== null);
      parts.push(svg("polyline", {points: drawn.map(([g, v]) => x(g) + "," + y(v)).join(" "), fill: "none",
                                  stroke: colour, "stroke-width": 2, "data-source": D.sources[s]}));
      for (const [g, v] of drawn) {
        const params = {weight: D.weights[b], size: D.sizes[g], source: D.sources[s]};
        if (k === 0) params.sort = "diff_sum";
        else Object.assign(params, {status: "moved", mark: "1"});
        const href = "#" + Object.keys(params).map((p) => p + "=" + encodeURIComponent(params[p])).join("&");
        parts.push(svg("a", {href, class: "point", "data-source": D.sources[s], "data-size": D.sizes[g]}, [
          svg("circle", {cx: x(g), cy: y(v), r: 4, fill: colour}, [
            svg("title", {}, [D.sources[s] + " at " + D.sizes[g] + " px: " + name + " " + (k === 0 ? v.toFixed(2) : v)])])]));
      }
    }
    return svg("svg", {width: W, height: H, viewBox: "0 0 " + W + " " + H, role: "img", class: "chart",
                       "aria-label": name + " by size, " + D.weights[b] + ", a line a source"}, parts);
  }
  function buildCloseness() {
    if (!D.closest) return;
    const box = $("summary-closest");
    D.closest.forEach(([sentence, series], b) => {
      const key = el("p", {class: "chart-key"}, series.map(([s]) =>
        el("span", {style: "color: " + SOURCE_COLOURS[s % SOURCE_COLOURS.length], text: "\u25CF " + D.sources[s] + " "})));
      const figure = el("figure", {class: "closest", "data-weight": D.weights[b]}, [
        el("figcaption", {class: "closest-line", text: sentence}), key]);
      for (const [k, name] of [[0, "mean diff_sum"], [1, "marks moved"]])
        if (series.some(([, points]) => points.some((p) => p[k] !== null))) figure.append(chart(series, k, name, b));
      box.append(figure);
    });
  }

  function buildSummary() {
    if (D.table) {
      // A row per weight and size, a group of columns per source: the
      // reference's only where it has glyphs that failed or are oversized.
      const fixed = ["same", "shifted", "differs", "missing", "failed"];
      const columns = [];
      // Each source's cells counted by status, [part][source][status].
      const counts = D.table.map(([statuses]) => {
        const n = Array.from({length: S}, () => D.statuses.map(() => 0));
        for (let i = 0; i < statuses.length; i++) n[i % S][statuses.charCodeAt(i) - 48]++;
        return n;
      });
      const count = (part, s, st) => counts[part][s][D.statuses.indexOf(st)];
      for (let s = 0; s < S; s++) {
        const has = (st) => counts.some((n, part) => count(part, s, st) > 0);
        const kinds = s === REF ? ["failed", "oversized"].filter(has)
                                : fixed.concat(has("oversized") ? ["oversized"] : []);
        for (const st of kinds) columns.push({s, status: st});
        if (D.changes && s !== REF)
          for (const ch of ["improved", "regressed", "new"]) columns.push({s, change: ch});
      }
      const sources = Array.from(new Set(columns.map((col) => col.s)));
      const top = el("tr", {}, [el("th", {rowSpan: 2, text: "Weight"}), el("th", {rowSpan: 2, text: "Size"})]
        .concat(sources.map((s) => el("th", {scope: "colgroup", colSpan: columns.filter((col) => col.s === s).length,
                                             text: D.sources[s] + (s === REF ? " (reference)" : " vs " + D.sources[REF])}))));
      const second = el("tr", {}, columns.map((col) => el("th", {scope: "col", text: col.status || col.change})));
      const body = [];
      for (let b = 0; b < B; b++)
        for (let g = 0; g < G; g++) {
          const cells = columns.map((col) => {
            let n = 0;
            if (col.status) n = count(g * B + b, col.s, col.status);
            else for (let c = 0; c < C; c++) if (changeOf(index(g, b, c, col.s)) === col.change) n++;
            const params = {weight: D.weights[b], size: D.sizes[g], source: D.sources[col.s]};
            if (col.status) params.status = col.status;
            else params.change = col.change;
            return el("td", {class: n && col.status ? "st-" + col.status : ""}, [link(n, params)]);
          });
          body.push(el("tr", {}, [el("td", {text: D.weights[b]}), el("th", {scope: "row", text: D.sizes[g] + " px"})].concat(cells)));
        }
      $("summary-glyphs").append(el("table", {class: "summary"}, [
        el("caption", {text: "Glyphs per weight, size and source"}), el("thead", {}, [top, second]), el("tbody", {}, body)]));
    }
    if (D.text) {
      const kinds = [["marks moved", "moved", true], ["advances differ", "advance", null], ["composed", "composed", null],
                     ["missing", "missing", null], ["failed", "failed", null]];
      const others = [];
      for (let s = 0; s < S; s++) if (s !== REF) others.push(s);
      const top = el("tr", {}, [el("th", {rowSpan: 2, text: "Weight"}), el("th", {rowSpan: 2, text: "Size"})]
        .concat(others.map((s) => el("th", {scope: "colgroup", colSpan: kinds.length, text: D.sources[s] + " vs " + D.sources[REF]}))));
      const second = el("tr", {}, [].concat(...others.map(() => kinds.map((k) => el("th", {scope: "col", text: k[0]})))));
      const head = [top, second];
      const body = [];
      for (let b = 0; b < B; b++)
        for (let g = 0; g < G; g++) {
          const cells = [];
          for (const s of others) {
            // The index's counts by status and mark.
            const n = D.text.counts[g * B + b][s];
            const counts = kinds.map((k) => {
              const at = 2 * D.text.statuses.indexOf(k[1]);
              return k[2] === null ? n[at] + n[at + 1] : n[at + (k[2] ? 1 : 0)];
            });
            const base = {weight: D.weights[b], size: D.sizes[g], source: D.sources[s]};
            kinds.forEach((k, n) => cells.push(el("td", {}, [link(counts[n], Object.assign(
              {status: k[1]}, k[2] === null ? {} : {mark: k[2] ? "1" : "0"}, base))])));
          }
          body.push(el("tr", {}, [el("td", {text: D.weights[b]}), el("th", {scope: "row", text: D.sizes[g] + " px"})].concat(cells)));
        }
      $("summary-text").append(el("table", {class: "summary"}, [
        el("caption", {text: "Text: characters per weight, size and source"}),
        el("thead", {}, head), el("tbody", {}, body)]));
    }
  }

  // ---- The glyph table

  // Every row of the table, {g, b, c, cp, name}; only the rows near the
  // view are made into elements, a chunk of them at a time, so that a
  // report of every size costs the page what a screenful of rows costs.
  const rows = [];
  const CHUNK = 40;
  let chunks = [];  // {el, rows: [{row, shown: [cell index]}], built}
  let chunkObserver = null;
  const escape = (t) => String(t).replace(/[&<>"]/g, (ch) => ({"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;"})[ch]);
  // A row's height before it is made: its cells' and the captions'.
  const rowHeight = (g, b) => {
    const [, zoom, box] = D.groups[g * B + b];
    return Math.max((box[3] - box[1]) * zoom + 40, 64);
  };
  // A row's place when the keys are equal: size as given, weight, then
  // code point.
  let codepointRank = [];
  const tableOrder = (n) => n - (n % C) + codepointRank[n % C];
  function buildTable() {
    if (!D.table) return;
    const byCodepoint = D.characters.map((ch, c) => [ch[0], c]).sort((x, y) => x[0] - y[0]);
    codepointRank = new Array(C);
    byCodepoint.forEach(([, c], rank) => { codepointRank[c] = rank; });
    const style = [];
    for (let g = 0; g < G; g++)
      for (let b = 0; b < B; b++) {
        const [size, zoom, box, atlas] = D.groups[g * B + b];
        const w = (box[2] - box[0]) * zoom, h = (box[3] - box[1]) * zoom;
        style.push(".p" + g + "-" + b + "{width:" + w + "px;height:" + h + "px;background-image:url('" +
                   atlas + "');background-size:" + (w * (2 * S - 1)) + "px " + (h * C) + "px}");
        // Above zoom 1 the picture's cells have no outline: the page draws
        // it one screen pixel wide on the advance box's edges, as the glyph
        // sheet does, where each of the box's left and top edges begins and
        // just past its right and bottom edges, so that it hides no glyph
        // pixel. The box spans the size above the pen origin and the
        // glyph's advance (a cell's own --w) right of it.
        if (zoom > 1)
          style.push(".p" + g + "-" + b + ".o::after{left:" + (-box[0] * zoom) + "px;top:" + (-(box[1] + size) * zoom) +
                     "px;height:" + (size * zoom + 1) + "px}");
      }
    document.head.append(el("style", {text: style.join("\n")}));
    for (let g = 0; g < G; g++)
      for (let b = 0; b < B; b++)
        for (let c = 0; c < C; c++) rows.push({g, b, c, cp: D.characters[c][0], name: D.characters[c][1]});
    chunkObserver = new IntersectionObserver((entries) => {
      for (const e of entries) if (e.isIntersecting) buildChunk(e.target.chunk);
    }, {rootMargin: "1500px 0px"});
    const table = $("table");
    table.addEventListener("click", (e) => {
      const button = e.target.closest("button.cell");
      if (!button) return;
      const row = rows[Number(button.parentNode.dataset.row)];
      openInspector(row.g, row.b, row.c, D.sources.indexOf(button.dataset.source));
    });
  }
  // A row's markup, its cells not shown hidden in their place.
  function rowMarkup(n, shown) {
    const {g, b, c, cp, name} = rows[n];
    const [size, zoom, box] = D.groups[g * B + b];
    const w = (box[2] - box[0]) * zoom, h = (box[3] - box[1]) * zoom;
    const where = size + " px " + D.weights[b];
    // A drawn glyph's advance box, outlined by the page above zoom 1.
    const picture = (column, alt, advance) => '<span class="pic p' + g + "-" + b +
      (advance !== undefined ? ' o" ' : '" ') + 'role="img" aria-label="' + escape(alt) +
      '" style="background-position:' + (-column * w) + "px " + (-c * h) + "px" +
      (advance !== undefined ? ";--w:" + Math.max(1, advance * zoom + 1) + "px" : "") + '"></span>';
    const html = ['<div class="row" role="listitem" data-row="' + n + '" data-size="' + size + '" data-weight="' +
                  D.weights[b] + '" data-codepoint="' + hex(cp) + '"><div class="label"><span class="where">' + where +
                  '</span><span class="cp">' + hex(cp) + '</span><span class="name">' + escape(name) + "</span></div>"];
    for (let s = 0; s < S; s++) {
      const i = index(g, b, c, s);
      const status = statusOf(i), diff = diffSumOf(i), iou = iouOf(i);
      const change = changeOf(i);
      const figure = diff === null || s === REF ? "" : ", diff_sum " + diff.toFixed(3);
      const alt = D.sources[s] + " " + hex(cp) + " " + name + " at " + where + ": " + status + figure +
                  (change ? ", " + change : "");
      html.push('<button type="button" class="cell' + (shown.includes(i) ? "" : " off") + '" data-size="' + size +
                '" data-weight="' + D.weights[b] + '" data-codepoint="' + hex(cp) + '" data-source="' + D.sources[s] +
                '" data-status="' + status + '"' +
                (diff !== null ? ' data-diff-sum="' + diff.toFixed(3) + '"' : "") +
                (iou !== null ? ' data-iou="' + iou.toFixed(3) + '"' : "") +
                (change ? ' data-change="' + change + '"' : "") +
                ' aria-label="Inspect ' + escape(alt) + '">' +
                picture(s, alt, zoom > 1 && status !== "failed" && status !== "oversized" ? advanceOf(i) : undefined) +
                '<span class="caption"><span class="src">' + D.sources[s] + '</span><span class="status st-' + status +
                '">' + status + "</span>" +
                (s !== REF && diff !== null ? '<span class="figure">' + diff.toFixed(3) + "</span>" : "") +
                (change && change !== "unchanged" ? '<span class="badge ch-' + change + '">' + change + "</span>" : "") +
                "</span></button>");
    }
    let column = S;
    for (let s = 0; s < S; s++) {
      if (s === REF) continue;
      const alt = "Overlay of " + D.sources[s] + " on " + D.sources[REF] + ", " + hex(cp) + " at " + where;
      const on = shown.some((i) => i % S === s);
      html.push('<div class="overlay' + (on ? "" : " off") + '" data-source="' + D.sources[s] + '">' +
                picture(column++, alt) + '<span class="caption">' + D.sources[s] + " \u2206 " + D.sources[REF] + "</span></div>");
    }
    html.push("</div>");
    return html.join("");
  }
  function buildChunk(chunk) {
    if (chunk.built) return;
    chunk.built = true;
    chunkObserver.unobserve(chunk.el);
    chunk.el.innerHTML = chunk.rows.map(([n, shown]) => rowMarkup(n, shown)).join("");
    chunk.el.style.height = "";
    chunk.el.classList.add("built");
  }
  // The table's rows shown, in their order, as chunks of elements made
  // when they come near the view; those in it made at once.
  function layTable(shown) {
    const table = $("table");
    for (const chunk of chunks) chunkObserver.unobserve(chunk.el);
    chunks = [];
    const fragment = document.createDocumentFragment();
    for (let k = 0; k < shown.length; k += CHUNK) {
      const chunk = {rows: shown.slice(k, k + CHUNK), built: false};
      chunk.el = el("div", {class: "chunk"});
      chunk.el.style.height = chunk.rows.reduce((sum, [n]) => sum + rowHeight(rows[n].g, rows[n].b), 0) + "px";
      chunk.el.chunk = chunk;
      chunks.push(chunk);
      fragment.append(chunk.el);
    }
    table.textContent = "";
    table.append(fragment);
    buildVisible();
    for (const chunk of chunks) if (!chunk.built) chunkObserver.observe(chunk.el);
  }
  // The chunks in the view made now, not a frame later: a link to a view
  // shows its cells at once.
  function buildVisible() {
    const height = window.innerHeight;
    const near = chunks.filter((chunk) => {
      const r = chunk.el.getBoundingClientRect();
      return r.bottom > -height && r.top < 2 * height;
    });
    for (const chunk of near) buildChunk(chunk);
  }

  function fillFilters() {
    const add = (id, values) => { for (const v of values) $(id).append(el("option", {value: v, text: v})); };
    add("f-weight", D.weights);
    add("f-size", Array.from(new Set(D.sizes)));
    add("f-source", D.sources);
    add("f-status", GLYPH_STATUSES.concat(D.text ? TEXT_STATUSES : []));
    if (D.changes) {
      $("f-change-label").hidden = false;
      add("f-change", ["unchanged", "improved", "regressed", "new"]);
    }
    const ids = {weight: "f-weight", size: "f-size", source: "f-source", status: "f-status",
                 change: "f-change", q: "f-q", sort: "f-sort"};
    for (const k in ids)
      $(ids[k]).addEventListener(k === "q" ? "input" : "change", () => {
        const s = readHash();
        s[k] = $(ids[k]).value;
        if (k === "sort" && s[k] === "codepoint") s[k] = "";
        writeHash(s);
        apply();
      });
    $("f-diff").addEventListener("change", () => {
      const s = readHash();
      s.diff = $("f-diff").checked ? "1" : "";
      writeHash(s);
      apply();
    });
    $("f-clear").addEventListener("click", () => {
      writeHash({});
      apply();
    });
  }

  function matcher(s) {
    const weights = list(s.weight), sizes = list(s.size).map(Number), sources = list(s.source),
          statuses = list(s.status), changes = list(s.change);
    const q = (s.q || "").trim().toLowerCase();
    const qHex = q.replace(/^u\+/, "");
    return {
      row(row) {
        if (weights.length && !weights.includes(D.weights[row.b])) return false;
        if (sizes.length && !sizes.includes(D.sizes[row.g])) return false;
        if (q && !(/^[0-9a-f]{2,6}$/.test(qHex) && parseInt(qHex, 16) === row.cp) &&
            !row.name.toLowerCase().includes(q) && hex(row.cp).toLowerCase() !== q) return false;
        return true;
      },
      cell(i) {
        const st = statusOf(i);
        if (sources.length && !sources.includes(D.sources[i % S])) return false;
        if (statuses.length && !statuses.includes(st)) return false;
        if (s.diff && (st === "same" || st === "reference")) return false;
        if (changes.length && !changes.includes(changeOf(i) || "unchanged")) return false;
        return true;
      },
      weights, sizes, sources, statuses,
    };
  }

  function sortKey(shown, sort) {
    if (sort === "diff_sum") {
      let best = -1;
      for (const i of shown) {
        const v = diffSumOf(i);
        if (i % S !== REF && v !== null && v > best) best = v;
      }
      return -best;
    }
    if (sort === "iou") {
      let worst = 2;
      for (const i of shown) {
        const v = iouOf(i);
        if (i % S !== REF && v !== null && v < worst) worst = v;
      }
      return worst;
    }
    return 0;
  }

  function apply() {
    state = readHash();
    // The controls say what the fragment says.
    $("f-weight").value = state.weight || "";
    $("f-size").value = state.size || "";
    $("f-source").value = state.source || "";
    $("f-status").value = state.status || "";
    $("f-change").value = state.change || "";
    $("f-q").value !== (state.q || "") && ($("f-q").value = state.q || "");
    $("f-diff").checked = !!state.diff;
    $("f-sort").value = state.sort || "codepoint";
    const m = matcher(state);
    let shownCells = 0;
    const keyed = [];
    for (let n = 0; n < rows.length; n++) {
      const row = rows[n];
      if (!m.row(row)) continue;
      const shown = [];
      for (let s = 0, i = index(row.g, row.b, row.c, 0); s < S; s++, i++) if (m.cell(i)) shown.push(i);
      if (!shown.length) continue;
      shownCells += shown.length;
      keyed.push([sortKey(shown, state.sort), n, shown]);
    }
    // Stable: rows of one key stay in the table's order (size as given,
    // weight, then code point).
    keyed.sort((x, y) => x[0] - y[0] || tableOrder(x[1]) - tableOrder(y[1]));
    if (D.table) layTable(keyed.map(([, n, shown]) => [n, shown]));
    const shownRows = keyed.length;
    $("f-count").value = shownCells + " of " + rows.length * S + " cells in " + shownRows + " rows";
    $("table-empty").hidden = shownRows > 0;
    applyText(m);
    if (state.cell) {
      const cell = parseCell(state.cell);
      if (cell && !(inspected && inspected.key === state.cell && $("inspector").open))
        openInspector(cell.g, cell.b, cell.c, cell.s);
    } else if ($("inspector").open) {
      $("inspector").close();
    }
  }

  // ---- The inspector

  let inspected = null;  // {g, b, c, s, key}
  const view = {showing: "source", overlay: false, timer: 0, cursor: null};
  function parseCell(text) {
    const [size, weight, cp, source] = text.split(",");
    const g = D.sizes.indexOf(Number(size)), b = D.weights.indexOf(weight), s = D.sources.indexOf(source);
    const c = D.characters ? D.characters.findIndex((ch) => hex(ch[0]) === (cp || "").toUpperCase()) : -1;
    if (g < 0 || b < 0 || s < 0 || c < 0) return null;
    return {g, b, c, s};
  }
  const cellKey = (g, b, c, s) => D.sizes[g] + "," + D.weights[b] + "," + hex(D.characters[c][0]) + "," + D.sources[s];

  // The inspector of a cell, drawn once its size and weight's part is in.
  function openInspector(g, b, c, s) {
    const key = cellKey(g, b, c, s);
    inspected = {g, b, c, s, key};
    const st = readHash();
    st.cell = key;
    writeHash(st);
    const dialog = $("inspector");
    if (!dialog.open) dialog.showModal();
    view.cursor = null;
    const canvas = $("i-pixels");
    const show = () => {
      if (!inspected || inspected.key !== key) return;
      drawInspector();
      canvas.dataset.cell = key;
      canvas.focus();
    };
    if (loaded(cellsPart(g, b))) {
      show();
      return;
    }
    canvas.dataset.cell = "";
    $("i-showing").textContent = "Loading the glyphs of " + D.sizes[g] + " px " + D.weights[b] + "\u2026";
    loadPart(cellsPart(g, b)).then(show, () => {
      $("i-showing").textContent = "The glyphs of " + D.sizes[g] + " px " + D.weights[b] + " cannot be loaded.";
    });
  }

  function inspectorImages() {
    const {g, b, c, s} = inspected;
    return {source: glyphImage(index(g, b, c, s)), reference: glyphImage(index(g, b, c, REF))};
  }
  // The pixels shown: the two bitmaps, the pen origin and both advances,
  // a pixel of margin around.
  function region(a, r) {
    let left = 0, top = -1, right = Math.max(1, a.advance, r.advance), bottom = 0;
    for (const im of [a, r]) {
      if (!im.width || !im.rows) continue;
      left = Math.min(left, im.left);
      top = Math.min(top, -im.top);
      right = Math.max(right, im.left + im.width);
      bottom = Math.max(bottom, -im.top + im.rows);
    }
    return {left: left - 1, top: top - 1, right: right + 1, bottom: bottom + 1};
  }
  function pixelColour(mode, a, r, x, y) {
    if (mode === "overlay") {
      const inside = (im) => im.width && x >= im.left && x < im.left + im.width && y >= -im.top && y < -im.top + im.rows;
      if (!inside(a) && !inside(r)) return BACKGROUND;
      return overlayColour(at(r, x, y), at(a, x, y));
    }
    const v = 255 - at(mode === "reference" ? r : a, x, y);
    return [v, v, v];
  }
  const inspectorReady = () => inspected && loaded(cellsPart(inspected.g, inspected.b));
  function drawInspector() {
    if (!inspectorReady()) return;
    const {g, b, c, s} = inspected;
    const [cp, name] = D.characters[c];
    const {source: a, reference: r} = inspectorImages();
    const area = region(a, r);
    const w = area.right - area.left, h = area.bottom - area.top;
    const p = Math.max(4, Math.min(40, Math.floor(Math.min(640 / w, 440 / h))));
    const canvas = $("i-pixels");
    canvas.width = w * p + 1;
    canvas.height = h * p + 1;
    canvas.dataset.scale = p;
    canvas.dataset.left = area.left;
    canvas.dataset.top = area.top;
    const mode = view.overlay ? "overlay" : view.showing;
    canvas.dataset.showing = mode;
    const ctx = canvas.getContext("2d");
    const image = ctx.createImageData(canvas.width, canvas.height);
    const data = image.data;
    for (let py = 0; py < h; py++)
      for (let px = 0; px < w; px++) {
        const colour = pixelColour(mode, a, r, area.left + px, area.top + py);
        for (let yy = 1; yy < p; yy++)
          for (let xx = 1; xx < p; xx++) {
            const o = ((py * p + yy) * canvas.width + px * p + xx) * 4;
            data[o] = colour[0]; data[o + 1] = colour[1]; data[o + 2] = colour[2]; data[o + 3] = 255;
          }
      }
    // The grid between pixels: light gray.
    for (let o = 0; o < data.length; o += 4)
      if (data[o + 3] === 0) { data[o] = data[o + 1] = data[o + 2] = 200; data[o + 3] = 255; }
    ctx.putImageData(image, 0, 0);
    // The baseline and the pen origin in red, the advance of the shown
    // glyph in blue, on the grid lines.
    ctx.fillStyle = "rgb(220,0,0)";
    ctx.fillRect(0, -area.top * p, canvas.width, 1);
    ctx.fillRect(-area.left * p, 0, 1, canvas.height);
    ctx.fillStyle = "rgb(0,0,255)";
    const advance = mode === "reference" ? r.advance : a.advance;
    ctx.fillRect((advance - area.left) * p, 0, 1, canvas.height);
    if (view.cursor) {
      ctx.strokeStyle = "rgb(220,0,0)";
      ctx.lineWidth = 2;
      ctx.strokeRect((view.cursor.x - area.left) * p + 1, (view.cursor.y - area.top) * p + 1, p - 1, p - 1);
    }
    const size = D.sizes[g], weight = D.weights[b];
    $("i-title").textContent = hex(cp) + " " + name + ": " + D.sources[s] + " against " + D.sources[REF] +
                               " at " + size + " px " + weight;
    const shownName = mode === "overlay" ? "the overlay of " + D.sources[s] + " on " + D.sources[REF]
                    : mode === "reference" ? D.sources[REF] + " (the reference)" : D.sources[s];
    $("i-showing").textContent = "Showing " + shownName + ".";
    canvas.setAttribute("aria-label", "Pixels of " + hex(cp) + " " + name + " at " + size + " px " + weight +
                        ", showing " + shownName);
    $("i-toggle").setAttribute("aria-pressed", String(view.showing === "reference"));
    $("i-overlay").setAttribute("aria-pressed", String(view.overlay));
    $("i-animate").setAttribute("aria-pressed", String(view.timer !== 0));
    $("i-prev").disabled = c === 0;
    $("i-next").disabled = c === C - 1;
    const facts = $("i-facts");
    facts.textContent = "";
    const fields = [["status", 0], ["glyph", 1], ["advance", 2], ["left", 3], ["top", 4], ["width", 5], ["rows", 6],
                    ["ink", 7], ["diff_pixels", 8], ["diff_sum", 9], ["iou", 10]];
    const ra = glyphRow(index(g, b, c, s)), rr = glyphRow(index(g, b, c, REF));
    facts.append(el("tr", {}, [el("th", {text: ""}), el("th", {scope: "col", text: D.sources[s]}),
                               el("th", {scope: "col", text: D.sources[REF] + " (reference)"})]));
    // ink, diff_sum and iou with three decimals, as the table and the
    // cells' captions write them.
    const shown = (row, k) => row[k] === null ? "" : k === 7 || k === 9 || k === 10 ? row[k].toFixed(3) : String(row[k]);
    for (const [n, k] of fields)
      facts.append(el("tr", {}, [el("th", {scope: "row", text: n}), el("td", {text: shown(ra, k)}),
                                 el("td", {text: shown(rr, k)})]));
    if (view.cursor) readout(view.cursor.x, view.cursor.y);
  }
  function readout(x, y) {
    if (!inspectorReady()) return;
    const {source: a, reference: r} = inspectorImages();
    const out = $("i-readout");
    const va = at(a, x, y), vr = at(r, x, y);
    out.dataset.x = x;
    out.dataset.y = y;
    out.dataset.source = va;
    out.dataset.reference = vr;
    out.textContent = "Pixel x " + x + ", y " + y + " from the pen origin (y down): " + D.sources[inspected.s] + " " + va +
                      ", " + D.sources[REF] + " (reference) " + vr + " (coverage 0 to 255)";
  }
  function step(delta) {
    if (!inspected) return;
    const c = inspected.c + delta;
    if (c < 0 || c >= C) return;  // as the dialog's buttons, no wrap
    openInspector(inspected.g, inspected.b, c, inspected.s);
  }
  function setAnimate(on, target, redraw) {
    if (target.timer) clearInterval(target.timer);
    target.timer = 0;
    if (on) target.timer = setInterval(() => {
      target.showing = target.showing === "source" ? "reference" : "source";
      redraw();
    }, 1000);
    redraw();
  }
  function buildInspector() {
    const dialog = $("inspector");
    $("i-prev").addEventListener("click", () => step(-1));
    $("i-next").addEventListener("click", () => step(1));
    $("i-close").addEventListener("click", () => dialog.close());
    $("i-toggle").addEventListener("click", () => {
      view.showing = view.showing === "source" ? "reference" : "source";
      drawInspector();
    });
    $("i-overlay").addEventListener("click", () => {
      view.overlay = !view.overlay;
      drawInspector();
    });
    $("i-animate").addEventListener("click", () => setAnimate(!view.timer, view, drawInspector));
    dialog.addEventListener("close", () => {
      setAnimate(false, view, () => {});
      view.showing = "source";
      const st = readHash();
      delete st.cell;
      writeHash(st);
      inspected = null;
    });
    dialog.addEventListener("keydown", (e) => {
      if (e.target.tagName === "BUTTON" && (e.key === "Enter" || e.key === " ")) return;
      if (e.shiftKey && e.key.startsWith("Arrow")) {
        const canvas = $("i-pixels");
        const left = Number(canvas.dataset.left), top = Number(canvas.dataset.top);
        const cur = view.cursor || {x: 0, y: -1};
        const d = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1]}[e.key];
        const scale = Number(canvas.dataset.scale);
        view.cursor = {x: Math.min(Math.max(cur.x + d[0], left), left + Math.floor(canvas.width / scale) - 1),
                       y: Math.min(Math.max(cur.y + d[1], top), top + Math.floor(canvas.height / scale) - 1)};
        drawInspector();
        e.preventDefault();
        return;
      }
      if (e.key === "<" || e.key === "ArrowLeft" || e.key === "ArrowUp") { step(-1); e.preventDefault(); }
      else if (e.key === ">" || e.key === "ArrowRight" || e.key === "ArrowDown") { step(1); e.preventDefault(); }
    });
    $("i-pixels").addEventListener("mousemove", (e) => {
      const canvas = e.currentTarget;
      const rect = canvas.getBoundingClientRect();
      const p = Number(canvas.dataset.scale);
      const x = Math.floor((e.clientX - rect.left) * (canvas.width / rect.width) / p) + Number(canvas.dataset.left);
      const y = Math.floor((e.clientY - rect.top) * (canvas.height / rect.height) / p) + Number(canvas.dataset.top);
      readout(x, y);
    });
  }

  // ---- The text

  // The text of a size and weight is a section of its own, its lines made
  // once its part is in and the section comes near the view.
  const blocks = [];  // {el, g, b, l, part, area, canvases: [], drawn}
  const sections = [];  // {el, g, b, built, blocks: []}
  const textView = {showing: "source", overlay: false, timer: 0};
  const shaped = (part, l, s) => part.shaped[l * S + s];
  function lineArea(part, l) {
    let left = 0, right = 1, top = 0, bottom = 1;
    for (let s = 0; s < S; s++) {
      const line = shaped(part, l, s);
      right = Math.max(right, line[0]);
      for (const [im, px, py] of line[1]) {
        if (im < 0) continue;
        const image = part.images[im];
        if (!image[2] || !image[3]) continue;
        left = Math.min(left, px + image[0]);
        right = Math.max(right, px + image[0] + image[2]);
        top = Math.min(top, py - image[1]);
        bottom = Math.max(bottom, py - image[1] + image[3]);
      }
    }
    return {left: left - 2, right: right + 2, top: top - 2, bottom: bottom + 2};
  }
  // A line's coverage over `area`, the glyphs' coverage combined by the
  // larger where they overlap.
  function lineCoverage(part, line, area) {
    const w = area.right - area.left, h = area.bottom - area.top;
    const out = new Uint8Array(w * h);
    for (const [im, px, py] of line[1]) {
      if (im < 0) continue;
      const image = textImage(part, im);
      for (let r = 0; r < image.rows; r++)
        for (let c = 0; c < image.width; c++) {
          const x = px + image.left + c - area.left, y = py - image.top + r - area.top;
          const o = y * w + x, v = image.coverage[r * image.width + c];
          if (v > out[o]) out[o] = v;
        }
    }
    return out;
  }
  function drawBlock(block) {
    const {l, part} = block;
    const area = block.area;
    const w = area.right - area.left, h = area.bottom - area.top;
    const reference = lineCoverage(part, shaped(part, l, REF), area);
    for (const {canvas, s} of block.canvases) {
      const own = lineCoverage(part, shaped(part, l, s), area);
      const mode = s === REF ? "source" : textView.overlay ? "overlay" : textView.showing;
      canvas.dataset.showing = mode;
      const ctx = canvas.getContext("2d");
      const image = ctx.createImageData(w, h);
      for (let i = 0; i < w * h; i++) {
        let colour;
        if (mode === "overlay") {
          colour = overlayColour(reference[i], own[i]);
        } else {
          const v = 255 - (mode === "reference" ? reference[i] : own[i]);
          colour = [v, v, v];
        }
        image.data[i * 4] = colour[0]; image.data[i * 4 + 1] = colour[1];
        image.data[i * 4 + 2] = colour[2]; image.data[i * 4 + 3] = 255;
      }
      ctx.putImageData(image, 0, 0);
      if (s !== REF && mode !== "reference") {
        // The marks that moved, outlined.
        const line = shaped(part, l, s);
        ctx.strokeStyle = "rgb(220,0,0)";
        ctx.lineWidth = 1;
        for (const ch of line[2]) {
          if (ch[2] !== "moved" || !ch[1] || ch[3] < 0) continue;
          const [im, px, py] = line[1][ch[3]];
          if (im < 0) continue;
          const image2 = part.images[im];
          ctx.strokeRect(px + image2[0] - area.left - 0.5, py - image2[1] - area.top - 0.5, image2[2] + 1, image2[3] + 1);
        }
      }
    }
    block.drawn = true;
  }
  // A moved mark's change, as the text picture's label gives it: its ink
  // against the reference's in hundredths, else its offset as drawn; with
  // neither, nothing past "moved", which is all the picture says.
  function moveText(ch, r) {
    const part = (v) => (v < 0 ? "-" : "+") + (Math.abs(v) / 100).toFixed(2);
    if (ch[7] !== null && r[7] !== null) return " " + part(ch[7] - r[7]) + "," + part(ch[8] - r[8]);
    if (ch[5] !== null && r[5] !== null) return " " + part(100 * (ch[5] - r[5])) + "," + part(100 * (ch[6] - r[6]));
    return "";
  }
  // A line's height before it is made: each source's line at its size.
  const lineHeight = (g, b) => {
    const zoom = D.groups ? D.groups[g * B + b][1] : 2;
    return 36 + S * (D.sizes[g] * 1.6 * Math.min(zoom, 4) + 12);
  };
  let blockObserver = null, sectionObserver = null;
  function buildText() {
    if (!D.text) {
      $("text").hidden = true;
      return;
    }
    blockObserver = new IntersectionObserver((entries) => {
      for (const e of entries) {
        const block = e.target.block;
        block.visible = e.isIntersecting;
        if (e.isIntersecting && !block.drawn) drawBlock(block);
      }
    }, {rootMargin: "200px"});
    sectionObserver = new IntersectionObserver((entries) => {
      for (const e of entries) if (e.isIntersecting) buildSection(e.target.section);
    }, {rootMargin: "1500px 0px"});
    const container = $("lines");
    for (let g = 0; g < G; g++)
      for (let b = 0; b < B; b++) {
        const section = {g, b, built: false, loading: false, blocks: []};
        section.el = el("div", {class: "text-part", "data-size": D.sizes[g], "data-weight": D.weights[b]});
        section.el.section = section;
        sections.push(section);
        container.append(section.el);
        sectionObserver.observe(section.el);
      }
    const redraw = () => {
      for (const block of blocks) {
        block.drawn = false;
        if (block.visible && !block.el.hidden) drawBlock(block);
      }
      $("t-toggle").setAttribute("aria-pressed", String(textView.showing === "reference"));
      $("t-overlay").setAttribute("aria-pressed", String(textView.overlay));
      $("t-animate").setAttribute("aria-pressed", String(textView.timer !== 0));
    };
    $("t-toggle").addEventListener("click", () => {
      textView.showing = textView.showing === "source" ? "reference" : "source";
      redraw();
    });
    $("t-overlay").addEventListener("click", () => {
      textView.overlay = !textView.overlay;
      redraw();
    });
    $("t-animate").addEventListener("click", () => setAnimate(!textView.timer, textView, redraw));
  }
  // A section's lines, once its part is in.
  function buildSection(section) {
    if (section.built || section.loading) return;
    section.loading = true;
    const {g, b} = section;
    loadPart(D.text.parts[g * B + b]).then((part) => {
      section.built = true;
      section.el.classList.add("built");
      const fragment = document.createDocumentFragment();
      for (let l = 0; l < L; l++) {
        const block = {g, b, l, part, canvases: [], drawn: false, visible: false};
        block.area = lineArea(part, l);
        const zoom0 = D.groups ? D.groups[g * B + b][1] : 2;
        const w = block.area.right - block.area.left, h = block.area.bottom - block.area.top;
        const zoom = Math.max(1, Math.min(zoom0, Math.floor(1100 / w)));
        const text = D.text.lines[l];
        const figure = el("figure", {class: "line", "data-size": D.sizes[g], "data-weight": D.weights[b],
                                     "data-line": l + 1}, [
          el("figcaption", {}, [el("span", {class: "where", text: D.sizes[g] + " px " + D.weights[b] + ", line " + (l + 1) + ": "}),
                                el("span", {class: "hebrew", dir: "rtl", lang: "he", text})])]);
        for (let s = 0; s < S; s++) {
          const line = shaped(part, l, s);
          const notes = [];
          for (let c = 0; c < line[2].length; c++) {
            const ch = line[2][c];
            if (ch[2] === "moved" && ch[1]) {
              // As the text picture labels it: where the ink lands on its
              // letter against the reference's, pixels right and down.
              const r = shaped(part, l, REF)[2][c];
              notes.push(hex(ch[0]) + " (character " + c + ") moved" + moveText(ch, r));
            } else if (ch[2] === "composed" || ch[2] === "missing" || ch[2] === "failed" || ch[2] === "advance") {
              notes.push(hex(ch[0]) + " (character " + c + ") " + ch[2]);
            }
          }
          const canvas = el("canvas", {width: w, height: h, role: "img", class: "textline",
                                       "aria-label": "Line " + (l + 1) + " as " + D.sources[s] + " draws it at " + D.sizes[g] +
                                       " px " + D.weights[b] + (notes.length ? "; " + notes.join("; ") : "")});
          canvas.style.width = w * zoom + "px";
          canvas.style.height = h * zoom + "px";
          canvas.dataset.source = D.sources[s];
          block.canvases.push({canvas, s});
          figure.append(el("div", {class: "source-line"}, [
            el("span", {class: "src", text: D.sources[s] + (s === REF ? " (reference)" : "")}), canvas,
            notes.length ? el("p", {class: "notes", text: notes.join("; ")}) : null]));
        }
        figure.block = block;
        block.el = figure;
        block.el.hidden = !textShown(g, b, l);
        section.blocks.push(block);
        blocks.push(block);
        fragment.append(figure);
        blockObserver.observe(figure);
      }
      section.el.style.height = "";
      section.el.append(fragment);
    }, () => {
      section.loading = false;
    });
  }
  // Whether line l of a size and weight is shown: its size and weight
  // kept, and with a text status asked for, some source (of those kept)
  // has a character of that status (and mark), by the index's bits.
  let textFilter = null;
  function textShown(g, b, l) {
    const m = textFilter;
    if (!m) return true;
    if (m.none) return false;
    if (m.weights.length && !m.weights.includes(D.weights[b])) return false;
    if (m.sizes.length && !m.sizes.includes(D.sizes[g])) return false;
    if (!m.bits) return true;
    const flags = D.text.flags[g * B + b];
    for (let s = 0; s < S; s++) {
      if (s === REF || (m.sources.length && !m.sources.includes(D.sources[s]))) continue;
      if (flags[l * S + s] & m.bits) return true;
    }
    return false;
  }
  function applyText(m) {
    if (!D.text) return;
    const statuses = m.statuses.filter((st) => st !== "same" && st !== "reference");
    const mark = state.mark === "1" ? true : state.mark === "0" ? false : null;
    let bits = 0;
    for (const st of statuses) {
      const k = D.text.statuses.indexOf(st);
      if (k < 0) continue;
      if (mark !== true) bits |= 1 << (2 * k);
      if (mark !== false) bits |= 1 << (2 * k + 1);
    }
    // A status only the glyphs have keeps no line.
    textFilter = {weights: m.weights, sizes: m.sizes, sources: m.sources, bits, none: statuses.length > 0 && !bits};
    let shown = 0;
    for (const section of sections) {
      let n = 0;
      for (let l = 0; l < L; l++) {
        const ok = textShown(section.g, section.b, l);
        if (ok) n++;
        if (section.built) section.blocks[l].el.hidden = !ok;
      }
      shown += n;
      section.el.hidden = n === 0;
      if (!section.built) section.el.style.height = n * lineHeight(section.g, section.b) + "px";
    }
    $("t-count").value = shown + " of " + G * B * L + " lines";
  }

  // ---- Start

  function ready() {
    // Ready once the pictures of the cells made so far (those in view)
    // have decoded.
    const urls = new Set();
    for (const chunk of chunks)
      if (chunk.built) for (const [n] of chunk.rows) urls.add(D.groups[rows[n].g * B + rows[n].b][3]);
    return Promise.all(Array.from(urls).map((url) => {
      const image = new Image();
      image.src = url;
      return image.decode().catch(() => { console.error("The picture " + url + " cannot be decoded"); });
    }));
  }

  const marks = [performance.now()];
  buildHeader();
  buildSummary();
  buildCloseness();
  marks.push(performance.now());
  buildTable();
  marks.push(performance.now());
  fillFilters();
  buildInspector();
  buildText();
  marks.push(performance.now());
  // A fragment that filters goes where it points: the text's lines for a
  // text status, the glyph table for the rest (a cell opens its inspector).
  function goToFragment() {
    const s = readHash();
    if (s.cell || !Object.keys(s).some((k) => FILTERS.includes(k))) return;
    const text = s.status && TEXT_STATUSES.includes(s.status) && D.text;
    $(text ? "text" : "glyphs").scrollIntoView();
    if (chunks.length) buildVisible();
  }
  window.addEventListener("hashchange", () => {
    apply();
    goToFragment();
  });
  document.addEventListener("click", (e) => {
    const a = e.target.closest && e.target.closest("a.count");
    if (a) setTimeout(() => $(a.href.includes("status=moved") || a.href.includes("status=advance") || a.href.includes("status=composed") ? "text" : "glyphs").scrollIntoView(), 0);
  });
  apply();
  // The browser's own restoring of the scroll on a reload would undo it.
  if ("scrollRestoration" in history) history.scrollRestoration = "manual";
  goToFragment();
  marks.push(performance.now());
  window.reportMarks = marks;
  // Again once the pictures are in, which moves what is under them.
  ready().then(() => {
    goToFragment();
    document.body.dataset.ready = "1";
  });
})();
