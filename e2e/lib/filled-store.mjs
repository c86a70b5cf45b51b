// A store file of a semester in full use, for the benchmarks: 8 courses, 60 weekly entries,
// 80 one-off events, 100 to-dos and 8 scenarios. Dates fall around `today`, so the calendar,
// the timetable and the dashboard all have something to show.
//
//   import { filledStore } from '../lib/filled-store.mjs';
//   await page.seedStore(filledStore());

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

export function filledStore(today = new Date()) {
  const ramos = NAMES.map((name, i) => [`ramo-${i + 1}`, { name, color: COLOURS[i] }]);
  const schedule = [];
  // 60 weekly entries: twelve a weekday, one an hour from 08:00, each course in turn.
  const start = day(plusDays(today, -60));
  const end = day(plusDays(today, 60));
  for (let i = 0; i < 60; i++) {
    const id = `semanal-${i + 1}`;
    const begins = 8 * 60 + Math.floor(i / 5) * 60;
    schedule.push([
      id,
      {
        id,
        title: `${NAMES[i % 8]} ${i % 3 ? 'Cátedra' : 'Ayudantía'}`,
        category: i % 3 ? 'book' : 'assist',
        ramoId: ramos[i % 8][0],
        daysOfWeek: [(i % 5) + 1],
        recurrenceStart: start,
        recurrenceEnd: end,
        startTime: time(begins),
        endTime: time(begins + 50),
      },
    ]);
  }
  // 80 one-off events over two months around today.
  for (let i = 0; i < 80; i++) {
    const id = `evento-${i + 1}`;
    const event = {
      id,
      title: `Evento ${i + 1}`,
      category: CATEGORIES[i % CATEGORIES.length],
      date: day(plusDays(today, (i % 60) - 20)),
    };
    if (i % 4) event.ramoId = ramos[i % 8][0];
    if (i % 3) Object.assign(event, { startTime: time(9 * 60 + (i % 8) * 60), endTime: time(10 * 60 + (i % 8) * 60) });
    if (i % 5 === 0) event.description = `Detalles del evento ${i + 1}`;
    schedule.push([id, event]);
  }
  const createdAt = new Date(today.getTime() - 86_400_000).toISOString();
  const todos = Array.from({ length: 100 }, (_, i) => {
    const todo = { text: `Tarea ${i + 1}`, completed: i % 3 === 0, createdAt };
    if (i % 4) todo.ramoId = ramos[i % 8][0];
    if (i % 7 === 0) todo.body = `Notas de la tarea ${i + 1}`;
    return [`tarea-${i + 1}`, todo];
  });
  const escenarios = Array.from({ length: 8 }, (_, i) => [`escenario-${i + 1}`, scenario(i, ramos[i][0])]);
  return {
    SEM: [[SEMESTER, { name: '2026-1' }]],
    ACT: SEMESTER,
    [`${SEMESTER}_RMS`]: ramos,
    [`${SEMESTER}_SCH`]: schedule,
    [`${SEMESTER}_TOD`]: todos,
    [`${SEMESTER}_ESC`]: escenarios,
  };
}
