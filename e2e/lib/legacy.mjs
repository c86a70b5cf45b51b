// Data of the previous version as it kept it in the web view's local storage, and its seeding:
// written from the running page, then the program restarted so the data root finds it at load.
//
//   await seedPreviousVersion(app)            // PREVIOUS_VERSION_DATA
//   await seedPreviousVersion(app, items)
import { By, until } from 'selenium-webdriver';

export const PREVIOUS_VERSION_DATA = {
  ZELBORA_SEMESTER_V1: { list: ['2025-2', '2026-1'], active: 1 },
  ZELBORA_PREFERENCES_V1: { general: { theme: 'nord' } },
  'ZELBORA_ROOT_STORE_V1_2025-2': { ramos: [['r0', { nombre: 'Historia', color: '#ef4444' }]] },
  'ZELBORA_ROOT_STORE_V1_2026-1': {
    ramos: [['r1', { nombre: 'Cálculo', color: '#3b82f6' }]],
    horarios: [['h1', { ramoId: 'r1', type: 'book', start: '08:30', end: '10:00', day: 'X' }]],
    events: [['e1', { ramoId: 'r1', title: 'Certamen', dueDate: '2026-04-15', location: 'Sala 1', description: 'Cap. 1-3' }]],
    notas: { ramos: [{}, {}] },
  },
};

export const MIGRATION_TITLE = 'Datos de la versión anterior encontrados';

export async function seedPreviousVersion(app, items = PREVIOUS_VERSION_DATA) {
  await app.driver.wait(until.elementLocated(By.css('header.titlebar')), 10000, 'the frame did not appear');
  await app.driver.executeScript(
    (entries) => Object.entries(entries).forEach(([key, value]) => localStorage.setItem(key, JSON.stringify(value))),
    items,
  );
  await app.restart();
}

/** The keys of the previous version and of this one left in local storage. */
export function zelboraStorageKeys(app) {
  return app.driver.executeScript(() => Object.keys(localStorage).filter((key) => key.startsWith('ZELBORA_')).sort());
}
