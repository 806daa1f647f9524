// The studio's page: draws the panel the bench sends, sends the author's actions, and plays the mix
// that streams over the WebSocket through Web Audio, a few tens of milliseconds ahead of the clock.
'use strict';

const token = new URLSearchParams(location.search).get('token') || '';
const RATE = 44100;
const AHEAD = 0.05; // seconds scheduled ahead of the audio clock at least
const TARGET = 0.11; // past this much queued (a burst after a stall), silent chunks are left out and
                     // the others play a little faster
const CATCH_UP = 1.06; // the rate they play at meanwhile: the queue drains without a gap
const MOST_AHEAD = 0.2; // beyond this much queued, a chunk is dropped: a gap rather than a late sound
let socket = null;
let panel = null;

// What the tests and the curious can read: chunks received and played, and the peak that reached the
// analyser node of the graph.
const studioAudio = { chunks: 0, scheduled: 0, dropped: 0, silentSkipped: 0, underruns: 0, nonzeroSamples: 0,
                      analyserPeak: 0 };
window.studioAudio = studioAudio;
let audio = null;

function $(id) { return document.getElementById(id); }
function make(tag, props, ...children) {
  const element = document.createElement(tag);
  Object.assign(element, props || {});
  for (const child of children) element.append(child);
  return element;
}
function send(message) {
  // From an action in silence to the first sample of the sound it starts, on the audio clock.
  if ((message.type === 'click' || message.type === 'set') && audio && audio.silent &&
      audio.context.state === 'running')
    studioAudio.actionAt = audio.context.currentTime;
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
}
function notice(text, error) {
  $('notice').textContent = text;
  $('notice').className = error ? 'error' : '';
}
function log(text) {
  const list = $('log');
  list.append(make('li', { textContent: text }));
  list.scrollTop = list.scrollHeight;
}

function startAudio() {
  if (!audio) {
    const context = new AudioContext({ sampleRate: RATE, latencyHint: 'interactive' });
    const analyser = context.createAnalyser();
    analyser.fftSize = 2048;
    analyser.connect(context.destination);
    audio = { context, analyser, next: 0, soundUntil: 0, probe: new Float32Array(2048), silent: true };
  }
  if (audio.context.state !== 'running') audio.context.resume();
  $('sound').textContent = 'Sound ' + (audio.context.state === 'running' ? 'on' : 'starting');
}

function play(bytes) {
  studioAudio.chunks++;
  if (!audio) return;
  const samples = new Int16Array(bytes);
  const frames = samples.length / 2;
  const buffer = audio.context.createBuffer(2, frames, RATE);
  const left = buffer.getChannelData(0);
  const right = buffer.getChannelData(1);
  let nonzero = 0;
  let first = -1;
  for (let i = 0; i < frames; i++) {
    left[i] = samples[2 * i] / 32768;
    right[i] = samples[2 * i + 1] / 32768;
    if (samples[2 * i] !== 0 || samples[2 * i + 1] !== 0) {
      if (first < 0) first = i;
      nonzero++;
    }
  }
  studioAudio.nonzeroSamples += nonzero;
  audio.silent = nonzero === 0;
  // Until the audio clock runs, chunks would only pile up ahead of it.
  if (audio.context.state !== 'running') return;
  const now = audio.context.currentTime;
  if (audio.next < now && studioAudio.scheduled > 0) studioAudio.underruns++;
  // Whatever is queued past the floor is silence: the queue comes back to the floor, so that a sound
  // starting now (a click's) waits no longer than it must. The silent chunks it overlaps add nothing.
  if (audio.next < now + AHEAD || audio.soundUntil <= now + AHEAD) audio.next = now + AHEAD;
  if (audio.next > now + MOST_AHEAD) {
    studioAudio.dropped++;
    return;
  }
  if (audio.next > now + TARGET && nonzero === 0) {
    // Silence left out is no gap: the queue comes back to its length at once.
    studioAudio.silentSkipped++;
    return;
  }
  const rate = audio.next > now + TARGET ? CATCH_UP : 1;
  const source = audio.context.createBufferSource();
  source.buffer = buffer;
  source.playbackRate.value = rate;
  source.connect(audio.analyser);
  source.start(audio.next);
  if (studioAudio.actionAt !== undefined && first >= 0) {
    const output = audio.context.outputLatency || audio.context.baseLatency || 0;
    const heard = audio.next + first / RATE / rate + output;
    studioAudio.actionToSoundMs = Math.round(1000 * (heard - studioAudio.actionAt));
    // Its parts: the wait for the bench's update and the chunk's way here, the queue, the output.
    studioAudio.queuedMs = Math.round(1000 * (audio.next - now));
    studioAudio.outputMs = Math.round(1000 * output);
    studioAudio.actionAt = undefined;
  }
  audio.next += frames / RATE / rate;
  if (nonzero > 0) audio.soundUntil = audio.next;
  studioAudio.scheduled++;
}

function probeAudio() {
  if (!audio) return;
  audio.analyser.getFloatTimeDomainData(audio.probe);
  let peak = 0;
  for (const v of audio.probe) peak = Math.max(peak, Math.abs(v));
  studioAudio.analyserPeak = Math.max(studioAudio.analyserPeak, peak);
}

// The variables under the first gauge that reads them, their full names shown, with a filter over
// names and gauges.
function drawVariables(message) {
  const variables = $('variables');
  variables.replaceChildren();
  if (message.variables.length === 0) {
    variables.append(make('p', { textContent: 'the scripts read no A:, C: or E: variable, nor an L: variable that no gauge writes' }));
    return;
  }
  const filter = make('input', { type: 'search', id: 'variable-filter', placeholder: 'filter by name or gauge' });
  filter.setAttribute('aria-label', 'filter the variables');
  variables.append(filter);
  const groups = new Map();
  for (const v of message.variables) {
    const first = v.gauges.length ? v.gauges[0] : -1;
    if (!groups.has(first)) {
      const label = first >= 0 ? message.gauges[first].label : 'the panel';
      const group = make('details', { className: 'variable-group', open: true }, make('summary', { textContent: label }));
      group.dataset.gauge = label.toLowerCase();
      groups.set(first, group);
    }
    // A round step: a hundredth of the range, to the power of ten below.
    const step = Math.pow(10, Math.floor(Math.log10((v.high - v.low) / 100 || 0.01)));
    const slider = make('input', { type: 'range', min: v.low, max: v.high, step, value: Math.max(v.low, Math.min(0, v.high)) });
    const number = make('input', { type: 'number', step: 'any', value: slider.value });
    slider.dataset.variable = v.name;
    number.dataset.variable = v.name;
    slider.setAttribute('aria-label', v.name);
    number.setAttribute('aria-label', v.name);
    const set = (value) => send({ type: 'set', variable: v.name, unit: v.unit, value: Number(value) });
    slider.addEventListener('input', () => { number.value = slider.value; });
    slider.addEventListener('change', () => { startAudio(); set(slider.value); });
    number.addEventListener('change', () => { slider.value = number.value; startAudio(); set(number.value); });
    const readers = v.gauges.map((g) => message.gauges[g].label);
    const row = make('div', { className: 'variable' },
      make('span', { className: 'name', title: 'read by ' + (readers.join(', ') || 'no gauge'),
                     textContent: v.name + (v.unit ? ' (' + v.unit + ')' : '') }),
      slider, number);
    row.dataset.name = v.name.toLowerCase();
    row.dataset.gauges = readers.join('\n').toLowerCase();
    groups.get(first).append(row);
  }
  for (const group of groups.values()) variables.append(group);
  filter.addEventListener('input', () => {
    const text = filter.value.trim().toLowerCase();
    for (const group of groups.values()) {
      let shown = 0;
      for (const row of group.querySelectorAll('.variable')) {
        const match = !text || row.dataset.name.includes(text) || row.dataset.gauges.includes(text);
        row.hidden = !match;
        shown += match;
      }
      group.hidden = shown === 0;
    }
  });
}

// A click of an area: its left click when it takes one, else its first kind; the right button its
// right click.
function clickArea(gauge, area, right) {
  const kinds = area.kinds;
  const kind = right ? kinds.find((k) => k.startsWith('Right'))
                     : (kinds.includes('LeftSingle') ? 'LeftSingle' : kinds.find((k) => !k.startsWith('Right')) || kinds[0]);
  if (!kind) return false;
  startAudio();
  send({ type: 'click', gauge: gauge.index, area: area.number, kind });
  return true;
}

// Each 2D window of panel.cfg as a tab: its bitmap, its gauges' rectangles and their areas, clickable.
function drawPicture(message) {
  const windows = message.windows || [];
  $('picture-section').hidden = windows.length === 0;
  const tabs = $('tabs');
  const panes = $('panes');
  const shown = tabs.querySelector('[aria-selected=true]');
  const keep = shown ? shown.textContent : '';
  tabs.replaceChildren();
  panes.replaceChildren();
  const percent = (value, whole) => (100 * value / whole) + '%';
  windows.forEach((w, i) => {
    const pane = make('div', { className: 'pane', hidden: true });
    pane.style.aspectRatio = w.width + ' / ' + w.height;
    pane.dataset.window = w.name;
    if (w.bitmap >= 0)
      pane.append(make('img', { src: 'bitmap?id=' + w.bitmap + '&token=' + encodeURIComponent(token), alt: w.name }));
    const place = (element, r) => {
      element.style.left = percent(r.x, w.width);
      element.style.top = percent(r.y, w.height);
      element.style.width = percent(r.w, w.width);
      element.style.height = percent(r.h, w.height);
      return element;
    };
    for (const g of w.gauges) {
      const box = place(make('div', { className: 'pgauge' + (g.gauge >= 0 ? ' runs' : ''),
                                      title: g.name + (g.sound ? ' (the sound gauge)' : '') },
                             make('span', { textContent: g.name })), g);
      pane.append(box);
      if (g.gauge < 0) continue;
      const gauge = message.gauges[g.gauge];
      for (const a of g.areas) {
        const area = gauge.areas.find((x) => x.number === a.number);
        if (!area) continue;
        const label = area.tooltip || area.does || g.name + ' area ' + a.number;
        const button = place(make('button', { className: 'parea', title: label }), a);
        button.setAttribute('aria-label', label);
        button.dataset.gauge = gauge.index;
        button.dataset.area = a.number;
        button.addEventListener('click', () => clickArea(gauge, area, false));
        button.addEventListener('contextmenu', (event) => { if (clickArea(gauge, area, true)) event.preventDefault(); });
        pane.append(button);
      }
    }
    const tab = make('button', { textContent: w.name });
    tab.setAttribute('role', 'tab');
    const select = () => {
      for (const t of tabs.children) t.setAttribute('aria-selected', String(t === tab));
      for (const p of panes.children) p.hidden = p !== pane;
    };
    tab.addEventListener('click', select);
    tabs.append(tab);
    panes.append(pane);
    if (w.name === keep || (i === 0 && !windows.some((x) => x.name === keep))) select();
  });
}

function drawPanel(message) {
  panel = message;
  drawPicture(message);
  const areas = $('areas');
  areas.replaceChildren();
  for (const gauge of message.gauges) {
    areas.append(make('h3', { textContent: gauge.label + (gauge.after ? ' (after the module)' : '') }));
    if (gauge.areas.length === 0) areas.append(make('p', { textContent: 'no mouse areas' }));
    for (const area of gauge.areas) {
      const row = make('div', { className: 'area' },
        make('span', { className: 'tip', textContent: area.number + '. ' + (area.tooltip || area.does || '(no tooltip)') }));
      if (!area.tooltip && area.does) row.firstChild.classList.add('does');
      for (const kind of area.kinds) {
        const button = make('button', { textContent: kind });
        button.dataset.gauge = gauge.index;
        button.dataset.area = area.number;
        button.dataset.kind = kind;
        button.addEventListener('click', () => {
          startAudio();
          send({ type: 'click', gauge: gauge.index, area: area.number, kind });
        });
        row.append(button);
      }
      areas.append(row);
    }
  }
  drawVariables(message);
  const slots = $('slots');
  slots.replaceChildren();
  for (const s of message.slots) {
    const strip = make('div', { className: 'slot stopped', id: 'slot-' + s.index },
      make('span', { textContent: s.index }),
      make('span', { className: 'var', textContent: s.variable, title: s.variable }),
      make('span', { className: 'value', textContent: '0' }),
      make('span', { className: 'state', textContent: 'stopped' }),
      make('span', { className: 'volume', textContent: '' }),
      make('span', { className: 'pan', textContent: '' }),
      make('div', { className: 'meter' }, make('div')),
      make('span', { className: 'lufs', textContent: '' }),
      make('span', { className: 'wav', textContent: s.wav, title: s.wav }));
    strip.dataset.state = 'stopped';
    slots.append(strip);
  }
  const status = $('status');
  status.replaceChildren();
  message.status.forEach((name, i) => status.append(make('tr', {},
    make('td', { textContent: name }), make('td', { id: 'status-' + i, textContent: '0' }))));
  if (message.notice) notice(message.notice, false);
}

// The mix's meter: its momentary loudness on a scale from -60 to 0 LUFS, red while it clips, and how
// many times it has clipped so far.
function drawMix(mix) {
  if (!mix) return;
  const share = mix.lufs === null ? 0 : Math.max(0, Math.min(1, (mix.lufs + 60) / 60));
  $('mix-bar').style.width = Math.round(100 * share) + '%';
  $('mix-meter').classList.toggle('clipping', mix.clipped);
  $('mix-lufs').textContent = mix.lufs === null ? 'silent' : mix.lufs.toFixed(1) + ' LUFS';
  $('mix-clips').textContent = mix.clips === 0 ? '' : 'clipped ' + mix.clips + (mix.clips === 1 ? ' time' : ' times');
}

function drawTick(tick) {
  $('clock').textContent = (tick.update / 18).toFixed(1) + ' s' + (tick.paused ? ' (paused)' : '');
  $('speed').value = String(tick.speed);
  tick.slots.forEach((s, i) => {
    const strip = $('slot-' + i);
    if (!strip) return;
    if (strip.dataset.state !== s.state) {
      // A click's sound may last less than an update: the strip counts every start it saw.
      if (strip.dataset.state === 'stopped') {
        strip.dataset.starts = Number(strip.dataset.starts || 0) + 1;
      }
      strip.dataset.state = s.state;
      strip.className = 'slot ' + s.state;
      if (s.state !== 'stopped') strip.dataset.lastStart = String(Date.now());
      strip.querySelector('.state').textContent = s.state;
    }
    strip.querySelector('.value').textContent = String(s.value);
    strip.querySelector('.volume').textContent = s.state === 'stopped' ? '' : (s.volume / 100).toFixed(1) + ' dB';
    strip.querySelector('.pan').textContent = s.state === 'stopped' ? '' : 'pan ' + s.pan;
    strip.querySelector('.meter div').style.width = Math.round(100 * s.level) + '%';
    // Loudness as heard now; red where the file clips or the mix clipped while it sounded.
    const lufs = strip.querySelector('.lufs');
    // A sounding slot without a figure: its file is shorter than 0.4 s, silent or unreadable.
    lufs.textContent = s.state === 'stopped' ? '' : s.lufs === null ? '\u2014' : s.lufs.toFixed(1) + ' LUFS';
    lufs.title = [s.state !== 'stopped' && s.lufs === null ? 'no integrated loudness (under 0.4 s, or silent)' : '',
      s.fileClipped ? 'its file clips (wav-clipped)' : '', s.mixClipped ? 'the mix is clipping' : '']
      .filter(Boolean).join('; ');
    strip.classList.toggle('fileclipped', s.fileClipped);
    strip.classList.toggle('mixclipped', s.mixClipped);
  });
  drawMix(tick.mix);
  tick.status.forEach((value, i) => { const cell = $('status-' + i); if (cell) cell.textContent = String(value); });
  // The sliders follow what the aircraft does, except the one in the author's hand.
  const sliders = $('variables').querySelectorAll('.variable');
  (tick.variables || []).forEach((value, i) => {
    const row = sliders[i];
    if (value === null || !row || row.contains(document.activeElement)) return;
    const [slider, number] = row.querySelectorAll('input');
    slider.value = String(value);
    number.value = String(Math.round(value * 1000) / 1000);
  });
  for (const key of tick.keys) {
    const list = $('keys');
    list.append(make('li', { textContent: (tick.update / 18).toFixed(2) + ' s  ' + key }));
    list.scrollTop = list.scrollHeight;
  }
  if (tick.findings) {
    $('findings').replaceChildren(...tick.findings.map((f) => make('li', {},
      make('code', { textContent: f.code }), ' ' + f.place + ': ' + f.message + ' (×' + f.count + ')')));
  }
  probeAudio();
}

function receive(event) {
  if (typeof event.data !== 'string') return play(event.data);
  const message = JSON.parse(event.data);
  if (message.type === 'panel') drawPanel(message);
  else if (message.type === 'tick') drawTick(message);
  else if (message.type === 'action')
    log((message.update / 18).toFixed(2) + ' s  ' + message.line + (message.scripted ? '  (scenario)' : ''));
  else if (message.type === 'saved') { notice('saved ' + message.path, false); log('saved ' + message.path); }
  else if (message.type === 'error') notice(message.error, true);
  else if (message.type === 'notice') notice(message.text, false);
}

function connect() {
  socket = new WebSocket('ws://' + location.host + '/ws?token=' + encodeURIComponent(token));
  socket.binaryType = 'arraybuffer';
  socket.onopen = () => { $('connection').textContent = 'connected'; };
  socket.onmessage = receive;
  socket.onclose = () => {
    $('connection').textContent = 'disconnected: retrying';
    setTimeout(connect, 1000);
  };
}

$('pause').addEventListener('click', () => send({ type: 'pause' }));
$('resume').addEventListener('click', () => send({ type: 'resume' }));
$('speed').addEventListener('change', () => send({ type: 'speed', speed: Number($('speed').value) }));
$('sound').addEventListener('click', startAudio);
$('save').addEventListener('click', () => send({ type: 'save', name: $('save-name').value }));
document.addEventListener('click', startAudio, { once: true });
connect();
