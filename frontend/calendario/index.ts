// What other sections may use of the calendar section.
export { monthCells, type MonthCell } from './calendar';
