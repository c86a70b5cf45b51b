// Store files of semesters in full use, for the benchmarks and the tests that need much data.
// Every bench and test takes its stores from here, so they all measure the same data.
//
//   filledStore(today)     a semester in full use: 8 courses, 60 weekly entries, 80 one-off
//                          events, 100 to-dos and 8 scenarios
//   tenfoldStore(today)    ten times that in the active semester (80 courses, 600 weekly
//                          entries, 800 events, 80 scenarios; 600 to-dos), and four more
//                          semesters filled as the first store
//   calendarStore(today)   the first store with a 2,000-event calendar imported into it
//   STORES                 the three by name: realistic, tenfold, calendar
//
// Dates fall around `today`, so the calendar, the timetable and the dashboard all have
// something to show.
//
//   import { filledStore } from '../lib/filled-store.mjs';
//   await page.seedStore(filledStore());
//
// As a script it writes one of them as a store file: node lib/filled-store.mjs tenfold > zelbora.json

const COLOURS = ['#ef4444', '#f97316', '#eab308', '#22c55e', '#14b8a6', '#3b82f6', '#8b5cf6', '#ec4899'];
const NAMES = ['Cálculo', 'Álgebra', 'Física', 'Química', 'Programación', 'Historia', 'Economía', 'Inglés'];
const CATEGORIES = ['exam', 'urgent', 'book', 'lab', 'assist', 'taller', 'event', 'entrega', 'viaje', 'other'];
const SEMESTER = 'sem-bench';

const day = (date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
const plusDays = (date, days) => new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
const time = (minutes) => `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;

function scenario(index, ramoId) {
  // Three shapes of rules, some grades entered, no stored result: the page solves them.
  const [rules, first] = [
    [['dominio C1, C2, C3 [1, 7]', 'NF = 0.3*C1 + 0.3*C2 + 0.4*C3', 'Aprobación: NF >= 4'], 'C1'],
    [['dominio T1, T2, EX [1, 7]', 'NP = (T1 + T2) / 2', 'Presentación: NP >= 3.5', 'Aprobación: 0.6*NP + 0.4*EX >= 4'], 'T1'],
    [['dominio L1, L2, L3, L4 [1, 7]', 'Aprobación: prom(L1, L2, L3, L4) >= 4'], 'L1'],
  ][index % 3];
  const renderTypes = rules.map((line) => (line.startsWith('dominio') ? 'domain' : line.includes('>=') ? 'constraint' : 'assignment'));
  const entered = index % 2 ? { [first]: 5.2 } : {};
  return {
    ramoId,
    name: `Escenario ${index + 1}`,
    scriptRaw: rules.join('\n'),
    variableEntries: entered,
    renderTypes,
    lastResult: null,
    lastStrategy: 'punto_medio',
    lastHash: '',
  };
}

/**
 * One semester's lists, `scale` times the realistic sizes (`todoCount` to-dos). Ids carry `prefix`,
 * so several semesters in one store never share one.
 */
function semesterLists(today, scale, prefix = '', todoCount = 100 * scale) {
  const courses = 8 * scale;
  const ramos = Array.from({ length: courses }, (_, i) => [
    `${prefix}ramo-${i + 1}`,
    { name: i < 8 ? NAMES[i] : `${NAMES[i % 8]} ${Math.floor(i / 8) + 1}`, color: COLOURS[i % 8] },
  ]);
  const schedule = [];
  // Weekly entries: twelve a weekday, one an hour from 08:00, each course in turn; at a larger
  // scale the same hours hold several entries side by side.
  const start = day(plusDays(today, -60));
  const end = day(plusDays(today, 60));
  for (let i = 0; i < 60 * scale; i++) {
    const id = `${prefix}semanal-${i + 1}`;
    const begins = 8 * 60 + (Math.floor(i / 5) % 12) * 60;
    const ramo = ramos[i % courses];
    schedule.push([
      id,
      {
        id,
        title: `${ramo[1].name} ${i % 3 ? 'Cátedra' : 'Ayudantía'}`,
        category: i % 3 ? 'book' : 'assist',
        ramoId: ramo[0],
        daysOfWeek: [(i % 5) + 1],
        recurrenceStart: start,
        recurrenceEnd: end,
        startTime: time(begins),
        endTime: time(begins + 50),
      },
    ]);
  }
  // One-off events over two months around today.
  for (let i = 0; i < 80 * scale; i++) {
    const id = `${prefix}evento-${i + 1}`;
    const event = {
      id,
      title: `Evento ${i + 1}`,
      category: CATEGORIES[i % CATEGORIES.length],
      date: day(plusDays(today, (i % 60) - 20)),
    };
    if (i % 4) event.ramoId = ramos[i % courses][0];
    if (i % 3) Object.assign(event, { startTime: time(9 * 60 + (i % 8) * 60), endTime: time(10 * 60 + (i % 8) * 60) });
    if (i % 5 === 0) event.description = `Detalles del evento ${i + 1}`;
    schedule.push([id, event]);
  }
  const createdAt = new Date(today.getTime() - 86_400_000).toISOString();
  const todos = Array.from({ length: todoCount }, (_, i) => {
    const todo = { text: `Tarea ${i + 1}`, completed: i % 3 === 0, createdAt };
    if (i % 4) todo.ramoId = ramos[i % courses][0];
    if (i % 7 === 0) todo.body = `Notas de la tarea ${i + 1}`;
    return [`${prefix}tarea-${i + 1}`, todo];
  });
  const escenarios = Array.from({ length: 8 * scale }, (_, i) => [`${prefix}escenario-${i + 1}`, scenario(i, ramos[i % courses][0])]);
  return { ramos, schedule, todos, escenarios };
}

const listsOf = (id, { ramos, schedule, todos, escenarios }) => ({
  [`${id}_RMS`]: ramos,
  [`${id}_SCH`]: schedule,
  [`${id}_TOD`]: todos,
  [`${id}_ESC`]: escenarios,
});

export function filledStore(today = new Date()) {
  return { SEM: [[SEMESTER, { name: '2026-1' }]], ACT: SEMESTER, ...listsOf(SEMESTER, semesterLists(today, 1)) };
}

export function tenfoldStore(today = new Date()) {
  const earlier = ['2024-1', '2024-2', '2025-1', '2025-2'].map((name, i) => ({ id: `sem-${name}`, name, prefix: `s${i + 1}-` }));
  const store = { SEM: [], ACT: SEMESTER };
  for (const { id, name, prefix } of earlier) {
    store.SEM.push([id, { name }]);
    Object.assign(store, listsOf(id, semesterLists(today, 1, prefix)));
  }
  store.SEM.push([SEMESTER, { name: '2026-1' }]);
  return Object.assign(store, listsOf(SEMESTER, semesterLists(today, 10, '', 600)));
}

/**
 * Events as the calendar import stores them: the file's UID as id, no course, a description
 * made of location and notes; a quarter weekly without a date range, the rest on one day of the
 * two months around today, most with a time.
 */
export function importedEvents(today = new Date(), count = 2000) {
  return Array.from({ length: count }, (_, i) => {
    const id = `evento-${i}@calendario.test`;
    const hour = 8 + (i % 10);
    const event = { id, title: `Clase ${i} de cálculo, sección ${i % 7}`, category: i % 4 === 1 ? 'event' : 'book' };
    if (i % 4 === 0) event.daysOfWeek = [(i % 5) + 1];
    else event.date = day(plusDays(today, (i % 61) - 30));
    if (i % 4 !== 1) Object.assign(event, { startTime: time(hour * 60 + 30), endTime: time(hour * 60 + 50) });
    event.description = `Sala ${i % 30}\nSemana ${i}: lectura obligatoria del capítulo y ejercicios propuestos`;
    return [id, event];
  });
}

export function calendarStore(today = new Date()) {
  const store = filledStore(today);
  store[`${SEMESTER}_SCH`] = [...store[`${SEMESTER}_SCH`], ...importedEvents(today)];
  return store;
}

export const STORES = { realistic: filledStore, tenfold: tenfoldStore, calendar: calendarStore };

if (import.meta.url === `file://${process.argv[1]}`) {
  const make = STORES[process.argv[2] ?? 'realistic'];
  if (!make) {
    console.error(`usage: node filled-store.mjs [${Object.keys(STORES).join('|')}]`);
    process.exit(2);
  }
  process.stdout.write(`${JSON.stringify(make())}\n`);
}
