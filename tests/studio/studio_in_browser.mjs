// The studio in Debian's headless Chromium, as an author uses it: open it on the example aircraft
// (its icon loads, its console stays clean), filter the variables, click the area that plays a sound,
// move a slider, edit a gauge (the session is replayed against it) and click again, see the slot's strip turn to playing (with its loudness, and the mix's meter) and the mix
// reach the page's Web Audio graph, close the page (the bench goes on), save the session, end the
// studio with Ctrl+C, and run the saved scenario with `gaugebench run` (it passes).
// Usage: node studio_in_browser.mjs GAUGEBENCH EXAMPLES_DIR WORK_DIR [LAUNCHER]
// LAUNCHER runs the program (tools/wine-run.sh for the Windows bench); it must pass signals on.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

const [gaugebench, examples, work, launcher] = process.argv.slice(2);
// The bench as a command: the program itself, or the launcher given it.
const bench = (args) => (launcher ? [launcher, [gaugebench, ...args]] : [gaugebench, args]);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });

function fail(message) {
  console.error('FAIL: ' + message);
  process.exitCode = 1;
  throw new Error(message);
}

// A copy of the examples, whose gauge the test edits in the middle of the session.
const simulator = path.join(work, 'examples');
fs.cpSync(examples, simulator, { recursive: true });
const gaugeFile = path.join(simulator, 'SimObjects/Airplanes/SoundDemo/panel/SoundDemo/engine_sounds.xml');
const studio = spawn(...bench(['studio', '--aircraft', 'SimObjects/Airplanes/SoundDemo', '--root', '.',
  '--no-browser', '--out', work]), { cwd: simulator, stdio: ['ignore', 'pipe', 'pipe'] });
let output = '';
studio.stdout.on('data', (d) => { output += d; });
studio.stderr.on('data', (d) => { output += d; });
const ended = new Promise((resolve) => studio.on('exit', (code, signal) => resolve({ code, signal })));

async function waitFor(test, what, ms = 10000) {
  const until = Date.now() + ms;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > until) fail('timed out waiting for ' + what + '\n' + output + '\n' + (await pageState()));
    await new Promise((r) => setTimeout(r, 50));
  }
}

let browser;
let page;
// What the page shows, for a failure's message.
async function pageState() {
  if (!page || page.isClosed()) return '';
  return page.evaluate(() => ['notice', 'log', 'slots', 'findings'].map((id) =>
    id + ': ' + document.getElementById(id).innerText).join('\n'));
}
try {
  // Wine may first have to start its own processes.
  const url = await waitFor(() => (output.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/) || [])[0], 'the address',
    launcher ? 60000 : 10000);
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--autoplay-policy=no-user-gesture-required', '--no-sandbox'],
  });
  page = await browser.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') pageErrors.push(m.type() + ': ' + m.text()); });
  page.on('response', (r) => { if (r.status() >= 400) pageErrors.push(r.status() + ' ' + r.url()); });
  await page.goto(url);
  await page.waitForSelector('#slots .slot', { timeout: 10000 });
  const icon = await page.evaluate(async () => {
    const answer = await fetch(document.querySelector('link[rel=icon]').href);
    return answer.status + ' ' + answer.headers.get('content-type');
  });
  if (icon !== '200 image/svg+xml') fail('the page\'s icon: ' + icon);

  // The variables under the gauge that reads them, their names whole; the filter keeps the matches.
  const names = await page.locator('.variable-group .variable .name').evaluateAll((spans) =>
    spans.map((s) => [s.textContent, s.scrollWidth <= s.clientWidth]));
  if (!names.some(([n]) => n === 'A:GEAR TOTAL PCT EXTENDED (percent)') || names.some(([, whole]) => !whole))
    fail('the variables\' names: ' + JSON.stringify(names));
  const group = await page.locator('.variable-group', { has: page.locator('[data-variable="A:GEAR TOTAL PCT EXTENDED"]') })
    .locator('summary').textContent();
  if (group !== 'SoundDemo!engine_sounds') fail('the gear\'s variable is under ' + group);
  await page.locator('#variable-filter').fill('combustion');
  const shown = await page.locator('.variable:visible .name').allTextContents();
  if (shown.length !== 1 || !shown[0].startsWith('A:GENERAL ENG COMBUSTION:1')) fail('filtered: ' + JSON.stringify(shown));
  await page.locator('#variable-filter').fill('');

  const stripOf = (variable) => page.locator('.slot', { has: page.locator('.var', { hasText: new RegExp('^' + variable + '$') }) });
  // The starter button: its area's LeftSingle click plays the click sound once.
  const starter = page.locator('.area', { hasText: 'Starter' }).locator('button[data-kind="LeftSingle"]');
  await starter.click();
  await waitFor(async () => Number(await stripOf('demo_click_sound').getAttribute('data-starts')) > 0,
    'the click sound\'s strip to play');
  const latency = await page.evaluate(() => window.studioAudio.actionToSoundMs);
  console.log('click to sound, measured in the page: ' + latency + ' ms');

  // The engine's slider to 1: the engine sound loops.
  const slider = page.locator('input[type=range][data-variable="A:GENERAL ENG COMBUSTION:1"]');
  await slider.evaluate((input) => {
    input.value = input.max;
    input.dispatchEvent(new Event('input'));
    input.dispatchEvent(new Event('change'));
  });
  await waitFor(async () => (await stripOf('demo_engine_sound').getAttribute('data-state')) === 'looping',
    'the engine sound\'s strip to loop');

  // The looping engine's strip says its loudness as heard (a dash: the example's loop is too short for
  // an integrated loudness), and the mix's meter moves.
  await waitFor(async () => /^(-?\d+\.\d LUFS|\u2014)$/.test(await stripOf('demo_engine_sound').locator('.lufs').textContent()),
    'the engine\'s strip to show its loudness');
  await waitFor(async () => /^-?\d+\.\d LUFS$/.test(await page.locator('#mix-lufs').textContent()) &&
    (await page.locator('#mix-bar').evaluate((bar) => parseFloat(bar.style.width))) > 0,
  'the mix\'s meter to show its loudness');

  // An edit of the gauge reloads it; the session's actions so far are replayed, and the page goes on.
  fs.appendFileSync(gaugeFile, '<!-- edited -->\n');
  await waitFor(async () => (await page.locator('#notice').textContent()).includes('2 actions replayed'),
    'the reload with the session replayed', launcher ? 60000 : 15000);
  await waitFor(async () => (await stripOf('demo_engine_sound').getAttribute('data-state')) === 'looping',
    'the engine sound\'s strip to loop again after the edit');
  const startsBefore = Number(await stripOf('demo_click_sound').getAttribute('data-starts'));
  await starter.click();
  await waitFor(async () => Number(await stripOf('demo_click_sound').getAttribute('data-starts')) > startsBefore,
    'the click sound\'s strip to play after the edit');

  // The mix reaches the page's Web Audio graph.
  const audio = await waitFor(async () => {
    const a = await page.evaluate(() => window.studioAudio);
    return a.nonzeroSamples > 0 && a.analyserPeak > 0 ? a : null;
  }, 'nonzero samples at the analyser node');
  console.log('audio: ' + JSON.stringify(audio));

  // A bad message is refused with a clear error; the session goes on.
  await page.evaluate(() => new Promise((resolve) => {
    const ws = new WebSocket('ws://' + location.host + '/ws' + location.search);
    ws.onopen = () => ws.send('{"type":"fly"}');
    ws.onmessage = (e) => { if (String(e.data).includes('unknown message type')) { window.refused = e.data; ws.close(); resolve(); } };
  }));

  await page.locator('#save-name').fill('browser_session');
  await page.locator('#save').click();
  await waitFor(async () => (await page.locator('#notice').textContent()).startsWith('saved '), 'the session saved');
  if (pageErrors.length) fail('errors in the page: ' + pageErrors.join('; '));

  // Closing the page leaves the bench running.
  await page.close();
  await new Promise((r) => setTimeout(r, 300));
  const still = await fetch(url);
  if (still.status !== 200) fail('the studio stopped answering once the page closed');
  if (studio.exitCode !== null) fail('the studio ended when the page closed');
} finally {
  if (browser) await browser.close();
  studio.kill('SIGINT');
}
const end = await ended;
if (end.code !== 0) fail('the studio did not end cleanly on Ctrl+C: ' + JSON.stringify(end) + '\n' + output);

const saved = path.join(work, 'browser_session.scn');
const text = fs.readFileSync(saved, 'utf8');
for (const needed of ['click 1 LeftSingle', 'set A:GENERAL ENG COMBUSTION:1 1', 'expect slot'])
  if (!text.includes(needed)) fail('the saved scenario has no "' + needed + '":\n' + text);
// The whole session, before and after the edit, its times readable.
if ((text.match(/click 1 LeftSingle/g) || []).length !== 2) fail('the saved scenario lacks a click of the session:\n' + text);
if (!/^at \d+(\.\d{1,3})?s /m.test(text) || /\.\d{4,}s/.test(text)) fail('the saved times are not to the millisecond:\n' + text);
const run = spawnSync(...bench(['run', saved, '--out', path.join(work, 'run')]), { encoding: 'utf8' });
if (run.status !== 0) fail('gaugebench run of the saved scenario: status ' + run.status + '\n' + run.stdout + run.stderr + '\n' + text);
console.log(run.stdout.trim());
console.log('PASS');
