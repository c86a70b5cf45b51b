// The help manuals copied for an AI assistant: fixed Markdown texts, one per section.

const GENERAL = `# Zelbora Web — Visión General

Zelbora es un gestor académico que funciona sin conexión: todos tus datos se guardan en este dispositivo, organizados por semestre.

## Datos que maneja

Cada semestre guarda sus propios datos:

- **Ramos**: las asignaturas del semestre, cada una con nombre y color.
- **Horarios**: clases y eventos que se repiten cada semana.
- **Calendario**: eventos de un solo día, como certámenes o entregas.
- **Notas**: escenarios de evaluación con sus reglas y notas conocidas.
- **Pendientes**: tareas por hacer, marcadas como hechas o no.
- **Configuración**: el tema visual y las preferencias de cada vista.

## Cómo se relacionan los datos

- Los ramos pertenecen a un semestre y tienen un color.
- Los eventos del horario, los escenarios de notas y los pendientes pueden vincularse a un ramo.
- Al eliminar un ramo se eliminan también sus eventos, escenarios y pendientes vinculados.
- Los semestres son independientes entre sí; el semestre activo decide lo que se ve en todas las secciones.

## Resumen de funcionalidades

- **Semestres y Ramos**: crea períodos académicos y agrega tus asignaturas.
- **Horarios**: define la recurrencia semanal de tus clases.
- **Calendario**: revisa el mes completo con eventos y clases.
- **Notas**: escribe las reglas de evaluación y calcula las notas que necesitas.
- **Pendientes**: anota tareas y márcalas al terminarlas.
- **Configuración**: elige el tema y ajusta las vistas.
- **Panel Principal**: un resumen del día con tu próxima clase, eventos y probabilidades.
`;

const SEMESTRES = `# Semestres y Ramos

## Semestres

- Un **semestre** es un período académico que agrupa ramos, horarios, notas y pendientes.
- Su único campo es el **nombre**, por ejemplo "2026-1", "Primer Semestre" o "Verano 2026".
- **Crear**: escribe el nombre en la tarjeta de semestres y confirma; el semestre nuevo queda activo.
- **Cambiar**: elige otro semestre de la lista para verlo.
- **Renombrar**: edita el nombre en la cabecera de la tarjeta.
- **Eliminar**: borra el semestre con todos sus datos.

## Ramos

- **Nombre**: por ejemplo "Cálculo I" o "Álgebra Lineal".
- **Color**: uno de 18 colores: rojo, naranja, amarillo, verde, turquesa, celeste, azul, índigo, violeta, morado, rosado y slate, entre otros tonos.
- **Agregar**: escribe el nombre en "Agregar ramo..." o usa "Agregar Ramo".
- **Editar**: abre el ramo para cambiar su nombre o su color.
- **Eliminar**: borra el ramo junto con sus eventos, escenarios y pendientes.
- **Ver detalle**: al abrir un ramo se ven sus horarios, escenarios y pendientes abiertos.

## Ejemplos

1. Crear un semestre y agregar ramos: escribe "2026-1" y confirma; luego agrega "Cálculo I" y "Álgebra Lineal"; cada uno recibe un color.
2. Renombrar y eliminar: cambia "2026-1" por "Primer Semestre" en la cabecera; para eliminar un ramo, ábrelo y elige eliminar.
`;

const HORARIOS = `# Horarios

## Tipos de eventos

- **Evento semanal**: se repite los días elegidos dentro de un rango de fechas. Ejemplo: Cálculo I los lunes y miércoles de 08:30 a 10:00, de marzo a julio.
- **Evento único**: ocurre en una sola fecha. Ejemplo: Certamen 1 el 2026-04-15 de 10:00 a 12:00.

## Campos de un evento

- **Título**: el nombre del evento.
- **Categoría**: Examen, Clase, Laboratorio, Ayudantía, Taller, Urgente, Evento, Entrega, Viaje u Otro.
- **Descripción**: notas libres.
- **Inicio y fin**: horas en formato de 24 horas, como 08:30 y 10:00.
- **Ramo vinculado**: el ramo al que pertenece; el evento toma su color.
- **Días de la semana**: de Lun(1) a Dom(7).
- **Fecha**: año-mes-día, como 2026-04-15.
- **Rango de fechas**: el primer y el último día en que se repite un evento semanal.

## Vista semanal

- Los días son columnas y las horas son filas.
- Cada bloque lleva el color de su ramo.
- La vista puede ser normal o rotada.

## Ejemplos

1. Evento semanal: título "Cálculo I", categoría Clase, días Lun(1) y Mié(3), de 08:30 a 10:00, ramo Cálculo I.
2. Evento único: título "Certamen 1", categoría Examen, fecha 2026-04-15, de 10:00 a 12:00, ramo Cálculo I.
`;

const CALENDARIO = `# Calendario

El calendario muestra en una vista mensual los eventos semanales y los eventos únicos.

## Vista mensual

- Una cuadrícula con los días del mes, de lunes a domingo.
- Los días con eventos muestran marcas.
- El día de hoy aparece destacado.
- Las flechas cambian de mes.
- Al hacer clic en un día se ven sus eventos.

## Filtros

- **Por ramo**: muestra solo los eventos de un ramo.
- **Por categoría**: cada evento muestra su categoría con un ícono.
- **Ver horarios**: incluye o excluye los eventos semanales.

## Eventos

- Cada evento muestra su título, su horario y el color de su ramo.
- Al hacer clic en un evento se abre para editarlo.

## Ejemplos

1. Navegar y filtrar: avanza al mes siguiente, elige el ramo "Cálculo I" y haz clic en un día para ver sus eventos.
2. Crear un evento desde el calendario: selecciona un día, pulsa "Evento", completa el título y guarda.
`;

const NOTAS = `# Notas y Escenarios

## Campos de un escenario

- **Nombre**: por ejemplo "Escenario base".
- **Ramo vinculado**: el ramo cuyas notas se calculan.
- **Reglas**: un script en el lenguaje de dominio específico de Zelbora.
- **Notas ingresadas**: las notas que ya conoces.
- **Resultados calculados**: si es factible, la probabilidad de aprobar, las restricciones incumplidas, las variables libres y la estrategia de cálculo: Balance, Mínimo, Seguro o Uniforme.

## Tipos de reglas

- **Asignaciones**: calculan una variable. Ejemplo: \`NF = prom(C1, C2) * 0.6 + Ex * 0.4\`
- **Restricciones**: condiciones para aprobar. Ejemplo: \`NF >= 4\`
- **Dominios**: el rango de una variable libre. Ejemplo: \`dominio C1, C2, Ex [1, 7]\`

## Botón de ayuda para las reglas

En el editor de reglas, el botón "Copiar Contexto IA" copia la documentación completa del lenguaje para que una IA te ayude a escribir las reglas.

## Ejemplos

1. Escenario básico: crea un escenario para "Cálculo I", escribe el dominio, la nota final y la condición de aprobación, e ingresa la nota del primer certamen.
2. Prueba la estrategia "Seguro" y cambia las notas ingresadas para ver cómo cambian las notas que necesitas.
`;

const CONFIGURACION = `# Configuración

## Tema visual

- El tema oscuro es el predeterminado.
- También hay un tema claro y otros temas de color.

## Preferencias de visualización

- **Vista semanal**: mostrar u ocultar los eventos del calendario; orientación normal o rotada.
- **Calendario**: mostrar u ocultar los eventos semanales.
- **Barra lateral**: contraída o expandida.

## Comportamiento

- Al eliminar un ramo se eliminan también sus eventos del horario y sus escenarios vinculados.

## Ejemplos

1. Cambiar al tema claro: abre Configuración y elige "Claro".
2. Ajustar las vistas: en Horarios activa "Calendario" y "Rotar vista"; en Calendario desactiva "Horarios".
`;

const PENDIENTES = `# Pendientes

Los pendientes son tareas sin fecha: están hechas o no.

## Características

- **Título**: obligatorio.
- **Detalle**: texto opcional.
- **Ramo**: opcional; el pendiente muestra el color de su ramo.
- **Completados**: se ocultan por defecto y no se eliminan.
- **Orden**: se listan en el orden en que se crearon.

## Vista de pendientes

- Los filtros "Pendiente" y "Completado" eligen qué tareas se ven.
- Los filtros por ramo muestran solo las tareas de esos ramos.
- El botón "Nuevo" crea un pendiente.
- Cada tarjeta muestra el círculo para completar, el título, el detalle y el ramo.

## Crear o editar pendiente

1. Pulsa "Nuevo" o haz clic en un pendiente.
2. Escribe el título y, si quieres, el detalle y el ramo.
3. Confirma con "Crear" o "Guardar".
4. Al editar puedes eliminar el pendiente.

## Panel Principal (Dashboard)

- Un anillo de progreso muestra el porcentaje de tareas hechas.
- Barras por ramo muestran las tareas hechas y el total.
- La fila "Otros" reúne las tareas sin ramo.
- Es solo de lectura.

## Ejemplos

1. Crear un pendiente: pulsa "Nuevo", escribe "Guía 3", elige "Cálculo I" y pulsa "Crear".
2. Marcar uno como hecho: pulsa su círculo; desaparece de la lista.
3. Mostrar los completados: activa el filtro "Completado".
`;

const PANEL = `# Panel Principal

## Próxima clase

- Muestra la clase en curso ("Ahora Mismo") o la próxima ("Próxima Clase").
- Incluye una cuenta regresiva y una barra de progreso.
- Si varias clases coinciden, se puede pasar de una a otra.

## Carga mensual

- Un gráfico con la cantidad de eventos de cada día del mes.
- Se puede avanzar o retroceder hasta doce meses.

## Probabilidades

- La probabilidad de aprobar de cada ramo según sus escenarios.
- Los ramos garantizados aparecen con 100%.

## Próximos eventos

- Los eventos de hoy y de los próximos siete días.
- Al hacer clic en uno se abre el calendario en ese día.

## Ejemplos

1. Mira "Próxima Clase" para saber cuánto falta para tu siguiente clase.
2. Revisa "Carga Mensual" para ver qué semanas vienen más cargadas.
3. Consulta "Probabilidades" para ver qué ramos necesitan más atención.
4. Haz clic en un evento de "Próximos Eventos" para verlo en el calendario.
`;

export interface HelpManual {
	label: string;
	desc: string;
	build: () => string;
}

const manual = (label: string, desc: string, text: string): HelpManual => ({ label, desc, build: () => text });

export const HELP_MANUALS: readonly HelpManual[] = [
	manual('General', 'Visión general de todas las funcionalidades.', GENERAL),
	manual('Semestres y Ramos', 'Gestión de períodos académicos y asignaturas.', SEMESTRES),
	manual('Horarios', 'Eventos recurrentes y horario semanal.', HORARIOS),
	manual('Calendario', 'Vista mensual de eventos.', CALENDARIO),
	manual('Notas', 'Escenarios de evaluación y resultados.', NOTAS),
	manual('Configuración', 'Preferencias y ajustes del sistema.', CONFIGURACION),
	manual('Pendientes', 'Tareas por hacer y resumen en el panel.', PENDIENTES),
	manual('Panel Principal', 'Resumen del dashboard y sus secciones.', PANEL)
];
